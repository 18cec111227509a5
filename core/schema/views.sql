-- Saved queries of the core, read by name like tables.

-- The locations the location combos offer: those shown to an instructor, by name.
CREATE VIEW [Dojangs Sorted ALL] AS
SELECT d.[k] AS [k], d.[Dojang] AS [dojang]
FROM [dojangs] d
WHERE EXISTS (SELECT 1 FROM [Instructor Display] i WHERE i.[dojang] = d.[k])
ORDER BY d.[Dojang];


-- Gradings ---------------------------------------------------------------------------------

-- A member's grade in each art: the result of their live gradings that stands highest on the
-- art's belt ladder (of two at the same level, the one graded first). Written per member and
-- art rather than grouped, so that a filter on the member reaches the gradings' index: the
-- triggers of [member grade] work out one member's rows from it.
CREATE VIEW [zz_member_grade] AS
SELECT p.[k] AS [k],
       (SELECT b.[k] FROM [gradings] g
        INNER JOIN [belts] b ON b.[k] = g.[result]
        WHERE g.[membership number] = p.[k] AND g.[artk] IS p.[artk] AND g.[deleted] IS NULL
        ORDER BY b.[level] DESC, g.[id]
        LIMIT 1) AS [MaxOfResult],
       (SELECT MAX(b.[level]) FROM [gradings] g
        INNER JOIN [belts] b ON b.[k] = g.[result]
        WHERE g.[membership number] = p.[k] AND g.[artk] IS p.[artk] AND g.[deleted] IS NULL)
           AS [Level],
       p.[artk] AS [artk]
FROM (SELECT DISTINCT g.[membership number] AS [k], g.[artk] AS [artk]
      FROM [gradings] g
      INNER JOIN [belts] b ON b.[k] = g.[result]
      WHERE g.[deleted] IS NULL) p;

-- The grades as [member grade] keeps them from [zz_member_grade].
CREATE VIEW [Member - Current Grade] AS
SELECT [k] AS [k], [MaxOfResult] AS [MaxOfResult], [Level] AS [Level], [artk] AS [artk]
FROM [member grade];

-- Contracts --------------------------------------------------------------------------------
--
-- Two rules decide everything below, each kept in one helper view as a set of periods:
-- a requirement R demands a contract of member M on day d when d lies in a period of
-- [zz_contract_demand] for (R, M), and a contract covers d when d lies in a period of
-- [zz_contract_cover] for (R, M). Both ends of a period are inclusive; open-ended requirements
-- run to the last day a date can name.

-- Live requirements with their live covered members, from effectivefrom to effectiveto.
CREATE VIEW [zz_contract_demand] AS
SELECT cc.[contractconfigk] AS [contractconfigk], ccm.[memberk] AS [memberk],
       cc.[effectivefrom] AS [firstday], COALESCE(cc.[effectiveto], 2958465) AS [lastday]
FROM [Contract Config] cc
INNER JOIN [Contract Config Members] ccm ON ccm.[contractconfigk] = cc.[contractconfigk]
WHERE cc.[deleted] IS NULL AND ccm.[deleted] IS NULL;

-- Coverage periods of live contracts, per requirement and live contract member.
CREATE VIEW [zz_contract_cover] AS
SELECT c.[contractconfigk] AS [contractconfigk], cm.[memberk] AS [memberk],
       c.[k] AS [contractk], cv.[StartDate] AS [firstday], cv.[EndDate] AS [lastday]
FROM [Contract] c
INNER JOIN [Contract Members] cm ON cm.[contractk] = c.[k]
INNER JOIN [Contract Coverage] cv ON cv.[contractk] = c.[k]
WHERE c.[deleted] IS NULL AND cm.[deleted] IS NULL;

-- Every live attendance that a requirement demands a contract for.
CREATE VIEW [Contract Update - All Days in Requirement] AS
SELECT a.[member] AS [Member], a.[when] AS [When], a.[class] AS [Class],
       d.[contractconfigk] AS [contractconfigk]
FROM [zz_contract_demand] d
INNER JOIN [Attendance] a ON a.[member] = d.[memberk]
WHERE a.[when] BETWEEN d.[firstday] AND d.[lastday] AND a.[deleted] IS NULL;

-- Those that a contract of the requirement covers.
CREATE VIEW [Contract Update - all covered days] AS
SELECT r.[Member] AS [Member], r.[When] AS [When], r.[Class] AS [Class],
       r.[contractconfigk] AS [contractconfigk]
FROM [Contract Update - All Days in Requirement] r
WHERE EXISTS (SELECT 1 FROM [zz_contract_cover] v
              WHERE v.[contractconfigk] = r.[contractconfigk] AND v.[memberk] = r.[Member]
                AND r.[When] BETWEEN v.[firstday] AND v.[lastday]);

-- Those that no contract covers: the days out of contract.
CREATE VIEW [Contract Update - all uncovered days] AS
SELECT r.[contractconfigk] AS [contractconfigk], r.[Member] AS [Member], r.[When] AS [When],
       r.[Class] AS [Class]
FROM [Contract Update - All Days in Requirement] r
WHERE NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v
                  WHERE v.[contractconfigk] = r.[contractconfigk] AND v.[memberk] = r.[Member]
                    AND r.[When] BETWEEN v.[firstday] AND v.[lastday]);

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
       COALESCE(cc.[contracttypek], '') AS [contracttypek], d.[memberk] AS [memberk],
       cc.[created] AS [created]
FROM [zz_contract_demand] d
INNER JOIN [Contract Config] cc ON cc.[contractconfigk] = d.[contractconfigk]
WHERE date() BETWEEN d.[firstday] AND d.[lastday]
  AND NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v
                  WHERE v.[contractconfigk] = d.[contractconfigk] AND v.[memberk] = d.[memberk]
                    AND date() BETWEEN v.[firstday] AND v.[lastday]);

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
    SELECT c.[warnbeforeend] AS [WarnBeforeEnd], MAX(v.[lastday]) AS [EndDate],
           c.[contractconfigdesc] AS [contractconfigDesc], c.[contractconfigk] AS [contractconfigk],
           c.[k] AS [contractk], c.[contracttypek] AS [contracttypek], v.[memberk] AS [memberk],
           c.[contracttypedesc] AS [contracttypeDesc], c.[deleted] AS [deleted]
    FROM [zz_contract_cover] v
    INNER JOIN [Contract] c ON c.[k] = v.[contractk]
    -- A last covered day before today cannot be the latest of one ending from today on.
    WHERE c.[warnbeforeend] IS NOT NULL AND v.[lastday] >= date()
    GROUP BY c.[k], v.[memberk]
) e
WHERE e.[EndDate] - date() BETWEEN 0 AND e.[WarnBeforeEnd]
  AND NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v
                  WHERE v.[contractconfigk] = e.[contractconfigk] AND v.[memberk] = e.[memberk]
                    AND e.[EndDate] + 1 BETWEEN v.[firstday] AND v.[lastday]);

-- The contracts window: every member, once per art graded (artk Null without grades), each
-- member's rows together, with the member's alerts summed over all requirements. Each alert is
-- worked out once for every member and joined, not asked again member by member.
CREATE VIEW [Contracts View] AS
SELECT m.[k] AS [memberk],
       (COALESCE(m.[Given Names], '') || ' ' || COALESCE(m.[Surname], '')) COLLATE NOCASE
           AS [Member Name],
       m.[dojang] AS [Dojang], g.[artk] AS [artk], m.[Membership Number] AS [Membership Number],
       m.[Given Names] AS [Given Names], m.[Surname] AS [Surname], m.[DOB] AS [DOB],
       m.[active] AS [Active],
       (SELECT COUNT(*) FROM [datareq] r WHERE r.[student] = m.[k]) AS [req],
       m.[last photo] AS [last photo], g.[MaxOfResult] AS [Grade], g.[Level] AS [Level],
       o.[daysout] AS [daysout], s.[signings] AS [needs signing], n.[daysleft] AS [daysleft]
FROM [Members] m
LEFT JOIN [Member - Current Grade] g ON g.[k] = m.[k]
LEFT JOIN (SELECT [memberk], SUM([daysout]) AS [daysout] FROM [Contract - Days Out]
           GROUP BY [memberk]) o ON o.[memberk] = m.[k]
LEFT JOIN (SELECT [memberk], COUNT(*) AS [signings] FROM [Contract - needs signing]
           GROUP BY [memberk]) s ON s.[memberk] = m.[k]
LEFT JOIN (SELECT [memberk], MIN([daysleft]) AS [daysleft] FROM [Contract - nearing end]
           GROUP BY [memberk]) n ON n.[memberk] = m.[k]
ORDER BY m.[k];

-- A member's requirements, removed ones included, each with the member's contracts of it
-- (one row with Null contractk when there are none). A member removed and added again is one
-- requirement row, live. The alerts are those of the alert views for this requirement,
-- member and contract, looked up for the row alone rather than taken from every member's.
CREATE VIEW [Contracts - Complete History] AS
SELECT cc.[Description] AS [Requirement Name], cc.[contractconfigk] AS [contractconfigk],
       cc.[Description] AS [description], cc.[effectivefrom] AS [effectivefrom],
       cc.[effectiveto] AS [effectiveto], h.[removed] AS [config member deleted],
       (SELECT NULLIF(COUNT(*), 0) FROM [days out of contract] d
        WHERE d.[contractconfigk] = cc.[contractconfigk] AND d.[memberk] = h.[memberk])
           AS [daysout],
       CASE WHEN h.[removed] IS NULL
                 AND date() BETWEEN cc.[effectivefrom] AND COALESCE(cc.[effectiveto], 2958465)
                 AND NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v
                                 WHERE v.[contractconfigk] = cc.[contractconfigk]
                                   AND v.[memberk] = h.[memberk]
                                   AND date() BETWEEN v.[firstday] AND v.[lastday])
            THEN 1 END AS [needs signing],
       (SELECT CAST(e.[EndDate] - date() AS INTEGER)
        FROM (SELECT MAX(v.[lastday]) AS [EndDate] FROM [zz_contract_cover] v
              WHERE v.[contractk] = c.[k] AND v.[memberk] = h.[memberk]) e
        WHERE e.[EndDate] - date() BETWEEN 0 AND c.[warnbeforeend]
          AND NOT EXISTS (SELECT 1 FROM [zz_contract_cover] v
                          WHERE v.[contractconfigk] = c.[contractconfigk]
                            AND v.[memberk] = h.[memberk]
                            AND e.[EndDate] + 1 BETWEEN v.[firstday] AND v.[lastday]))
           AS [daysleft],
       c.[k] AS [contractk], c.[contracttypedesc] AS [typedesc], c.[price] AS [price],
       h.[memberk] AS [memberk]
FROM (
    SELECT ccm.[contractconfigk] AS [contractconfigk], ccm.[memberk] AS [memberk],
           CASE WHEN SUM(ccm.[deleted] IS NULL) > 0 THEN NULL ELSE MAX(ccm.[deleted]) END
               AS [removed]
    FROM [Contract Config Members] ccm
    GROUP BY ccm.[contractconfigk], ccm.[memberk]
) h
INNER JOIN [Contract Config] cc ON cc.[contractconfigk] = h.[contractconfigk]
LEFT JOIN [Contract] c ON c.[contractconfigk] = cc.[contractconfigk] AND c.[deleted] IS NULL
    AND EXISTS (SELECT 1 FROM [Contract Members] cm
                WHERE cm.[contractk] = c.[k] AND cm.[memberk] = h.[memberk]
                  AND cm.[deleted] IS NULL)
WHERE cc.[deleted] IS NULL
ORDER BY cc.[contractconfigk], c.[k];
