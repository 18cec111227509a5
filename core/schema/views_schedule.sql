-- Saved queries of the class schedule.

-- One row per class time with its class, location, room and art: what the timetable places.
-- A class time's instructor is its location's.
CREATE VIEW [qclasstimes] AS
SELECT ct.*, c.[description] AS [Description], c.[dojang] AS [dojang], d.[Dojang] AS [dname],
    r.[room] AS [roomname], c.[art] AS [art], a.[name] AS [artname], c.[color] AS [classcolor],
    r.[color] AS [roomcolor], d.[instructor] AS [instructor]
FROM [ClassTimes] ct
JOIN [Classes] c ON ct.[class] = c.[k]
JOIN [dojangs] d ON c.[dojang] = d.[k]
LEFT JOIN [Rooms] r ON ct.[roomk] = r.[k]
LEFT JOIN [art] a ON c.[art] = a.[k];

-- The class times that stand, for reports that join a lesson's class time.
CREATE VIEW [MonthClasses] AS
SELECT ct.[k] AS [ClassTimek], c.[description] AS [Description], c.[dojang] AS [dojang],
    d.[Dojang] AS [dname], ct.[day] AS [day], ct.[start time] AS [start time],
    ct.[duration] AS [duration]
FROM [ClassTimes] ct
JOIN [Classes] c ON ct.[class] = c.[k]
LEFT JOIN [dojangs] d ON c.[dojang] = d.[k]
WHERE ct.[deleted] IS NULL;

-- A class time as reports name it, for the introductory classes members are booked into.
CREATE VIEW [Report_ClassSummary] AS
SELECT ct.[k] AS [ClassTimes.k], ct.[day] AS [Day], ct.[start time] AS [Start Time],
    ct.[duration] AS [Duration], c.[description] AS [Description], c.[k] AS [Classes.k],
    c.[art] AS [art], a.[name] AS [artname], r.[room] AS [room], r.[k] AS [Rooms.k],
    d.[k] AS [Dojangs.k], d.[Dojang] AS [Dojangs.dojang]
FROM [ClassTimes] ct
JOIN [Classes] c ON ct.[class] = c.[k]
JOIN [dojangs] d ON c.[dojang] = d.[k]
LEFT JOIN [Rooms] r ON ct.[roomk] = r.[k]
LEFT JOIN [art] a ON c.[art] = a.[k]
WHERE ct.[deleted] IS NULL;

-- The scan windows of the devices: windows in use whose class time is live, one row each, with
-- the class time's recurrence for the check of whether it occurs on the day of a scan.
CREATE VIEW [ClassScanners] AS
SELECT i.[inputk] AS [inputk], ct.[k] AS [classtimek], ct.[start time] AS [start time],
       i.[minutesbeforestart] AS [minutesbeforestart], i.[minutes] AS [minutes],
       ct.[day] AS [day], ct.[started] AS [started], ct.[cancelled] AS [cancelled],
       ct.[recurtype] AS [recurtype], ct.[recurfreq] AS [recurfreq]
FROM [inputsforclasses] i INNER JOIN [ClassTimes] ct ON i.[classk] = ct.[k]
WHERE i.[use] <> 0 AND i.[deleted] IS NULL AND ct.[deleted] IS NULL;

-- The scheduled class reports due now: in force, of a live class time and a report not deleted,
-- from the minutes before its start until the class is over, and not yet handled today. Whether the class meets today
-- is the caller's test, by the class time's recurrence given here.
CREATE VIEW [classReports-Today] AS
SELECT s.[k] AS [k], s.[classtimek] AS [classtimek], s.[reportk] AS [reportk],
       s.[printoptions] AS [printoptions], ct.[day] AS [day], ct.[started] AS [started],
       ct.[cancelled] AS [cancelled], ct.[recurtype] AS [recurtype], ct.[recurfreq] AS [recurfreq]
FROM [ClassReportSched] s INNER JOIN [ClassTimes] ct ON s.[classtimek] = ct.[k]
WHERE s.[active] <> 0 AND s.[deleted] IS NULL AND ct.[deleted] IS NULL
  AND NOT EXISTS (SELECT 1 FROM [reports] r WHERE r.[k] = s.[reportk] AND r.[deleted] IS NOT NULL)
  AND hour(now()) * 60 + minute(now()) >= ct.[start time] - coalesce(s.[minutesbefore], 0)
  AND hour(now()) * 60 + minute(now()) < ct.[start time] + coalesce(ct.[duration], 0)
  AND NOT EXISTS (SELECT 1 FROM [classReportHistory] h
                  WHERE h.[schedk] = s.[k] AND h.[when] >= date() AND h.[when] < date() + 1);
