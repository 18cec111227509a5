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
