-- Saved queries of the price book.

-- The live fees of the packages, each with its price in the package. A fee deleted from the
-- item library drops out of every package. The package's key is named as a package query
-- addresses it through the join ("[Fee Group Link].groupk").
CREATE VIEW [Fee Group Links - active] AS
SELECT l.[groupk] AS [Fee Group Link.groupk], l.[linkk] AS [linkk], l.[price] AS [price],
       i.[k] AS [k], i.[name] AS [name]
FROM [Fee Group Link] l
INNER JOIN [item types] i ON i.[k] = l.[itemk]
WHERE l.[deleted] IS NULL AND i.[deleted] IS NULL;
