-- Saved queries of the core, read by name like tables.

-- The locations the location combos offer: those shown to an instructor, by name.
CREATE VIEW [Dojangs Sorted ALL] AS
SELECT d.[k] AS [k], d.[Dojang] AS [dojang]
FROM [dojangs] d
WHERE EXISTS (SELECT 1 FROM [Instructor Display] i WHERE i.[dojang] = d.[k])
ORDER BY d.[Dojang];

-- Contract alerts, read by the members' context menus, hover tips and the contract lists.

-- Days a member trained without a contract covering a live requirement.
CREATE VIEW [Contract - Days Out] AS
SELECT cc.[Description] AS [Description], COUNT(*) AS [daysout],
       d.[contractconfigk] AS [contractconfigk], d.[memberk] AS [memberk]
FROM [days out of contract] d
INNER JOIN [Contract Config] cc ON cc.[contractconfigk] = d.[contractconfigk]
WHERE cc.[deleted] IS NULL
GROUP BY d.[contractconfigk], d.[memberk], cc.[Description];

-- Live requirements that demand a contract of a covered member today when no live contract
-- of the requirement covers that member today.
CREATE VIEW [Contract - needs signing] AS
SELECT cc.[Description] AS [Description], cc.[deleted] AS [deleted],
       cc.[effectivefrom] AS [effectivefrom], cc.[effectiveto] AS [effectiveto],
       cc.[billtok] AS [billtok], cc.[contractconfigk] AS [contractconfigk],
       COALESCE(cc.[contracttypek], '') AS [contracttypek], ccm.[memberk] AS [memberk],
       cc.[created] AS [created]
FROM [Contract Config] cc
INNER JOIN [Contract Config Members] ccm ON ccm.[contractconfigk] = cc.[contractconfigk]
WHERE cc.[deleted] IS NULL AND ccm.[deleted] IS NULL
  AND cc.[effectivefrom] <= date() AND (cc.[effectiveto] IS NULL OR date() <= cc.[effectiveto])
  AND NOT EXISTS (
      SELECT 1 FROM [Contract] c
      INNER JOIN [Contract Members] cm ON cm.[contractk] = c.[k]
      INNER JOIN [Contract Coverage] cv ON cv.[contractk] = c.[k]
      WHERE c.[contractconfigk] = cc.[contractconfigk] AND c.[deleted] IS NULL
        AND cm.[memberk] = ccm.[memberk] AND cm.[deleted] IS NULL
        AND cv.[StartDate] <= date() AND date() <= cv.[EndDate]);
