-- Saved queries of attendance.

-- The attendance that stands, for the class reports that join a member's lessons by member and
-- day.
CREATE VIEW [report_attendance] AS
SELECT a.[k] AS [k], a.[When] AS [When], a.[Member] AS [Member], a.[Class] AS [Class]
FROM [Attendance] a
WHERE a.[deleted] IS NULL;
