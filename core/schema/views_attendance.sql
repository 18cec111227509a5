-- Saved queries of attendance.

-- The attendance that stands, for the class reports that join a member's lessons by member and
-- day.
CREATE VIEW [report_attendance] AS
SELECT a.[k] AS [k], a.[When] AS [When], a.[Member] AS [Member], a.[Class] AS [Class]
FROM [Attendance] a
WHERE a.[deleted] IS NULL;

-- The printed attendance sheet: the month window's rows of attendprint with the member's names,
-- the grade's level, the lesson's class and location, and the art of the class (or of the grade
-- for a row without a class).
CREATE VIEW [attendmatrix] AS
SELECT ap.[k] AS [k], m.[Membership Number] AS [Membership Number],
       m.[Given Names] AS [Given Names], m.[Surname] AS [Surname], b.[level] AS [Level],
       ap.[level] AS [beltk], ap.[date] AS [date], ap.[attend] AS [Attend],
       c.[description] AS [Description], d.[Dojang] AS [Dojang],
       IFNULL(c.[art], b.[art]) AS [artk]
FROM [attendprint] ap
INNER JOIN [Members] m ON ap.[k] = m.[k]
LEFT JOIN [ClassTimes] ct ON ap.[class] = ct.[k]
LEFT JOIN [Classes] c ON ct.[class] = c.[k]
LEFT JOIN [dojangs] d ON c.[dojang] = d.[k]
LEFT JOIN [belts] b ON b.[k] = ap.[level];
