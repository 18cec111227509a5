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

-- Live contracts of a member that end within their warning period and have not been renewed:
-- the day after their last covered day is not covered by another live contract of the same
-- requirement. The last covered day can lie beyond the contract's end date when its coverage
-- was stretched.
CREATE VIEW [Contract - nearing end] AS
SELECT e.[WarnBeforeEnd] AS [WarnBeforeEnd], e.[EndDate] AS [EndDate],
       CAST(e.[EndDate] - date() AS INTEGER) AS [daysleft],
       e.[contractconfigDesc] AS [contractconfigDesc], e.[contractconfigk] AS [contractconfigk],
       e.[contractk] AS [contractk], e.[contracttypek] AS [contracttypek],
       e.[memberk] AS [memberk], e.[contracttypeDesc] AS [contracttypeDesc],
       e.[deleted] AS [deleted]
FROM (
    SELECT c.[warnbeforeend] AS [WarnBeforeEnd], MAX(cv.[EndDate]) AS [EndDate],
           c.[contractconfigdesc] AS [contractconfigDesc], c.[contractconfigk] AS [contractconfigk],
           c.[k] AS [contractk], c.[contracttypek] AS [contracttypek], cm.[memberk] AS [memberk],
           c.[contracttypedesc] AS [contracttypeDesc], c.[deleted] AS [deleted]
    FROM [Contract] c
    INNER JOIN [Contract Members] cm ON cm.[contractk] = c.[k]
    INNER JOIN [Contract Coverage] cv ON cv.[contractk] = c.[k]
    WHERE c.[deleted] IS NULL AND cm.[deleted] IS NULL AND c.[warnbeforeend] IS NOT NULL
    GROUP BY c.[k], cm.[memberk]
) e
WHERE e.[EndDate] - date() BETWEEN 0 AND e.[WarnBeforeEnd]
  AND NOT EXISTS (
      SELECT 1 FROM [Contract] c2
      INNER JOIN [Contract Members] cm2 ON cm2.[contractk] = c2.[k]
      INNER JOIN [Contract Coverage] cv2 ON cv2.[contractk] = c2.[k]
      WHERE c2.[contractconfigk] = e.[contractconfigk] AND c2.[deleted] IS NULL
        AND cm2.[memberk] = e.[memberk] AND cm2.[deleted] IS NULL
        AND cv2.[StartDate] <= e.[EndDate] + 1 AND e.[EndDate] + 1 <= cv2.[EndDate]);
