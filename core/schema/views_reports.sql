-- Saved queries of the report library.

-- The Print menus' report list: the live folders, then the live reports once for each window
-- kind they are ticked for (once with no kind when they are ticked for none). A folder or report
-- at the top has the parent ''.
CREATE VIEW [report menu items] AS
SELECT 'Folder' AS [type], f.[name] AS [name], f.[k] AS [k], IFNULL(f.[parent], '') AS [parentk],
       NULL AS [file], NULL AS [email], NULL AS [appliesto]
FROM [reportfolders] f
WHERE f.[deleted] IS NULL
UNION ALL
SELECT 'Report', r.[name], r.[k], IFNULL(r.[parent], ''), r.[file], r.[email], w.[appliesto]
FROM [reports] r LEFT JOIN [reportwindows] w ON w.[k] = r.[k]
WHERE r.[deleted] IS NULL;
