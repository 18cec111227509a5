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

-- The report library's tree, one folder level at a time. Both give the same columns in the same
-- order, so that the library reads a level as one UNION of them.
CREATE VIEW [reports_folders] AS
SELECT 'folder' AS [type], f.[k] AS [k], f.[name] AS [name], f.[parent] AS [parent],
       NULL AS [file], NULL AS [email], NULL AS [appliesto]
FROM [reportfolders] f
WHERE f.[deleted] IS NULL;

-- A live report once for each window kind it is ticked for, or once with no kind.
CREATE VIEW [reports_reports] AS
SELECT 'report' AS [type], r.[k] AS [k], r.[name] AS [name], r.[parent] AS [parent],
       r.[file] AS [file], r.[email] AS [email], w.[appliesto] AS [appliesto]
FROM [reports] r LEFT JOIN [reportwindows] w ON w.[k] = r.[k]
WHERE r.[deleted] IS NULL;
