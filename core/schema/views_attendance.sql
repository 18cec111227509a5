-- Saved queries of attendance.

-- The attendance that stands, for the class reports that join a member's lessons by member and
-- day.
CREATE VIEW [report_attendance] AS
SELECT a.[k] AS [k], a.[When] AS [When], a.[Member] AS [Member], a.[Class] AS [Class]
FROM [Attendance] a
WHERE a.[deleted] IS NULL;

-- The scan windows of the devices: windows in use whose class time is live, one row each, with
-- the class time's recurrence for the check of whether it occurs on the day of a scan.
CREATE VIEW [ClassScanners] AS
SELECT i.[inputk] AS [inputk], ct.[k] AS [classtimek], ct.[start time] AS [start time],
       i.[minutesbeforestart] AS [minutesbeforestart], i.[minutes] AS [minutes],
       ct.[day] AS [day], ct.[started] AS [started], ct.[cancelled] AS [cancelled],
       ct.[recurtype] AS [recurtype], ct.[recurfreq] AS [recurfreq]
FROM [inputsforclasses] i INNER JOIN [ClassTimes] ct ON i.[classk] = ct.[k]
WHERE i.[use] <> 0 AND i.[deleted] IS NULL AND ct.[deleted] IS NULL;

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
