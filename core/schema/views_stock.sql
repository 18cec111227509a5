-- Saved queries of the stock items.
--
-- One arithmetic for every stock figure: what came in on purchase-order rows received
-- (adjustments and returns included), less what went out to members, member orders still
-- waiting, and what is on order from suppliers.

-- The stock figures of every item type, worked out from all its purchase-order rows and member
-- order items: what [item stock] keeps. avail: units received (adjustments and returns
-- included) less units handed to members; onorder: units on sent, open orders not yet received
-- (may fall below 0 when more came than was ordered); unsent: units on open orders not yet
-- sent; held: units members wait for.
CREATE VIEW [zz_item_stock] AS
SELECT i.[k] AS [k],
       IFNULL((SELECT SUM(p.[count]) FROM [PO - Items] p
               WHERE p.[item type] = i.[k] AND p.[supply date] IS NOT NULL
                 AND p.[cancelled] IS NULL), 0)
       - (SELECT COUNT(*) FROM [order items] o
          WHERE o.[item type] = i.[k] AND o.[supply date] IS NOT NULL) AS [avail],
       IFNULL((SELECT SUM(CASE WHEN p.[supply date] IS NULL THEN p.[count] ELSE -p.[count] END)
               FROM [PO - Items] p INNER JOIN [purch order] po ON p.[order] = po.[k]
               WHERE p.[item type] = i.[k] AND p.[cancelled] IS NULL
                 AND po.[closed] = 0 AND po.[order date] IS NOT NULL), 0) AS [onorder],
       IFNULL((SELECT SUM(p.[count])
               FROM [PO - Items] p INNER JOIN [purch order] po ON p.[order] = po.[k]
               WHERE p.[item type] = i.[k] AND p.[supply date] IS NULL
                 AND p.[cancelled] IS NULL AND po.[closed] = 0
                 AND po.[order date] IS NULL), 0) AS [unsent],
       (SELECT COUNT(*) FROM [order items] o
        WHERE o.[item type] = i.[k] AND o.[supply date] IS NULL
          AND o.[cancelled] IS NULL) AS [held]
FROM [item types] i;

-- A change to the stored figures, written by the triggers of [item stock]: one purchase-order
-- row with the state of its order (its date as sent, and closed; both Null without an order),
-- or one member order item (member 1), with sign 1 as it is after a write and -1 as it was
-- before. orderonly 1 changes only what the order's state decides. Nothing is kept here.
CREATE VIEW [zz_item_stock_change] AS
SELECT NULL AS [k], 0 AS [sign], 0 AS [member], 0 AS [orderonly], NULL AS [count],
       NULL AS [supplied], NULL AS [cancelled], NULL AS [sent], NULL AS [closed]
WHERE 0;

-- The four figures of each live stock item type, as stored: units on hand, units on sent orders
-- not yet received (never below 0), units on orders not yet sent, and units members wait for.
CREATE VIEW [itemstatus] AS
SELECT i.[k] AS [itemk], s.[avail] AS [avail], MAX(0, s.[onorder]) AS [waiting],
       s.[unsent] AS [unsent], s.[held] AS [held]
FROM [item types] i LEFT JOIN [item stock] s ON s.[k] = i.[k]
WHERE i.[isstock] <> 0 AND i.[deleted] IS NULL;

-- Units on hand of every stock item type, given up ones included, so that stock taken back
-- still counts.
CREATE VIEW [stock - available] AS
SELECT i.[k] AS [k], s.[avail] AS [avail]
FROM [item types] i LEFT JOIN [item stock] s ON s.[k] = i.[k]
WHERE i.[isstock] <> 0;

-- Every live item type with its size and figures: the sizes of a family, read by folder and
-- family name.
CREATE VIEW [item types and sizes] AS
SELECT i.[parent] AS [parent], i.[name] AS [name], i.[k] AS [k], i.[size] AS [sizek],
       s.[size] AS [size], s.[listorder] AS [listorder], i.[default buy] AS [default buy],
       i.[default sell] AS [default sell], i.[taxgroup] AS [taxgroup], i.[incTax] AS [inctax],
       st.[avail] AS [avail], NULLIF(st.[held], 0) AS [backorder], i.[isstock] AS [isstock],
       i.[deleted] AS [deleted], i.[reorderlevel] AS [reorderlevel],
       i.[minimumreorder] AS [minimumreorder]
FROM [item types] i
     LEFT JOIN [sizes] s ON i.[size] = s.[k]
     LEFT JOIN [itemstatus] st ON st.[itemk] = i.[k]
WHERE i.[deleted] IS NULL;

-- One row per group of live items in a folder: a family with all its sizes, or a single item
-- (a stock item without sizes, or a fee), with the single item's own fields. A folder's rows
-- come together.
CREATE VIEW [item folder count] AS
SELECT c.[id] AS [id], c.[name] AS [cat], MIN(t.[name]) AS [item], MAX(t.[icon]) AS [ficon],
       COUNT(*) AS [children],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[k]) END AS [fk],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[sizek]) END AS [fsizek],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[size]) END AS [fsize],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[listorder]) END AS [fsizeorder],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[default buy]) END AS [fbuy],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[default sell]) END AS [fsell],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[taxgroup]) END AS [ftaxgroup],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[inctax]) END AS [finctax],
       SUM(t.[avail]) AS [sumofavail], NULLIF(SUM(IFNULL(t.[held], 0)), 0) AS [sumofbackorder],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[isstock]) END AS [isstock],
       MIN(t.[family]) AS [family]
FROM [item categories] c
     INNER JOIN (SELECT i.[parent] AS [parent], i.[name] AS [name], i.[icon] AS [icon],
                        i.[k] AS [k], i.[size] AS [sizek], s.[size] AS [size],
                        s.[listorder] AS [listorder], i.[default buy] AS [default buy],
                        i.[default sell] AS [default sell], i.[taxgroup] AS [taxgroup],
                        i.[incTax] AS [inctax], i.[isstock] AS [isstock],
                        i.[family] AS [family], IFNULL(i.[family], i.[k]) AS [groupk],
                        st.[avail] AS [avail], st.[held] AS [held]
                 FROM [item types] i
                      LEFT JOIN [sizes] s ON i.[size] = s.[k]
                      LEFT JOIN [itemstatus] st ON st.[itemk] = i.[k]
                 WHERE i.[deleted] IS NULL) t ON t.[parent] = c.[id]
GROUP BY c.[id], t.[groupk]
ORDER BY c.[id], MIN(t.[name]);

-- The folders that hold no live item.
CREATE VIEW [item folders empty] AS
SELECT c.[id] AS [id], c.[name] AS [cat]
FROM [item categories] c
WHERE NOT EXISTS (SELECT 1 FROM [item types] i WHERE i.[parent] = c.[id] AND i.[deleted] IS NULL);

-- The members waiting for each item: one row per member and order day with the units waiting,
-- a member's rows together.
CREATE VIEW [pop-orders] AS
SELECT oi.[item type] AS [item type], o.[membership number] AS [k], COUNT(*) AS [qty],
       o.[order date] AS [Order Date], m.[Given Names] AS [Given Names], m.[Surname] AS [Surname]
FROM [order items] oi
     INNER JOIN [order] o ON oi.[order] = o.[k]
     INNER JOIN [Members] m ON o.[membership number] = m.[k]
WHERE oi.[supply date] IS NULL AND oi.[cancelled] IS NULL
GROUP BY oi.[item type], o.[membership number], o.[order date]
ORDER BY m.[Surname], m.[Given Names], o.[membership number], o.[order date];
