-- Saved queries of the core, read by name like tables.

-- The locations the location combos offer: those shown to an instructor, by name.
CREATE VIEW [Dojangs Sorted ALL] AS
SELECT d.[k] AS [k], d.[Dojang] AS [dojang]
FROM [dojangs] d
WHERE EXISTS (SELECT 1 FROM [Instructor Display] i WHERE i.[dojang] = d.[k])
ORDER BY d.[Dojang];
