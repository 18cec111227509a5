-- Saved queries of the member record's custom fields.

-- Each member's live values of the live custom fields, with the field's name and type.
CREATE VIEW [metadata] AS
SELECT md.[memberk] AS [memberk], md.[metak] AS [metak], mf.[name] AS [name],
       md.[value] AS [value], mf.[type] AS [type], t.[description] AS [Description]
FROM [meta-data] md
INNER JOIN [meta-field] mf ON mf.[metak] = md.[metak]
LEFT JOIN [meta-types] t ON t.[id] = mf.[type]
WHERE md.[deleted] IS NULL AND mf.[deleted] IS NULL;
