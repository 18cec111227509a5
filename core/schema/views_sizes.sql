-- Saved queries of the members' default sizes.

-- Each member's live default size in each size group, with the group's name and the size's
-- name and place in its scale. A size taken off its scale drops out.
CREATE VIEW [report-membersizes] AS
SELECT ms.[memberk] AS [memberk], ms.[sizegroup] AS [sizegroup],
       sg.[Description] AS [Description], ms.[sizek] AS [Sizek], s.[size] AS [Size],
       s.[listorder] AS [listorder]
FROM [member sizes] ms
INNER JOIN [sizegroups] sg ON sg.[k] = ms.[sizegroup]
INNER JOIN [sizes] s ON s.[k] = ms.[sizek]
WHERE ms.[deleted] IS NULL AND s.[deleted] IS NULL;
