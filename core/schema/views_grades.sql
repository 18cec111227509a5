-- Saved queries of the gradings.

-- Every grading event, cancelled or not, with the text the lists show for it: its day, its
-- title and its venue.
CREATE VIEW [gradingcal] AS
SELECT (COALESCE(format(gc.[date and time], 'Short Date'), '') || ' - ' ||
        COALESCE(gc.[Description], '') || ' @ ' || COALESCE(gc.[Venue], '')) COLLATE NOCASE
           AS [label],
       gc.[k] AS [k], gc.[date and time] AS [date and time], gc.[cancelled] AS [cancelled]
FROM [grading calendar] gc;
