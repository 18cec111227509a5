-- Saved queries of the suppliers and purchase orders.

-- One row per purchase order: what its ordered lines cost, what was paid on it (payments given
-- back leave it out), its shipping and the number of its ordered lines.
CREATE VIEW [Supplier - PO summary] AS
SELECT p.[k] AS [k], p.[PO] AS [PO], p.[closed] AS [closed],
       (SELECT SUM(i.[count] * i.[buy]) FROM [PO - Items] i
        WHERE i.[order] = p.[k] AND i.[supply date] IS NULL AND i.[cancelled] IS NULL) AS [tbuy],
       (SELECT SUM(l.[amount]) FROM [payment link] l
        WHERE l.[order] = p.[k] AND l.[refunded] IS NULL) AS [tpay],
       p.[shipping] AS [shipping], p.[order date] AS [order date],
       (SELECT COUNT(*) FROM [PO - Items] i
        WHERE i.[order] = p.[k] AND i.[supply date] IS NULL AND i.[cancelled] IS NULL)
           AS [itemcount],
       p.[ordered from] AS [ordered from]
FROM [purch order] p;

-- One row per ordered line of an order, with what came in of its item, the item's figures and
-- the supplier's catalogue code. Deliveries of an item ordered on several lines fill the lines
-- in the order they were written; the last takes any surplus. The item's figures are the
-- stored ones, looked up one item at a time.
CREATE VIEW [PO - Report] AS
SELECT x.[order] AS [k], x.[k] AS [linek], x.[item type] AS [itemk], i.[name] AS [name],
       s.[size] AS [size], s.[listorder] AS [listorder], x.[buy] AS [cost],
       IFNULL(x.[count], 0) AS [qty],
       CASE WHEN x.[later] THEN MIN(IFNULL(x.[count], 0), MAX(0, x.[came] - x.[before]))
            ELSE MAX(0, x.[came] - x.[before]) END AS [recvd],
       (SELECT st.[avail] FROM [itemstatus] st WHERE st.[itemk] = x.[item type]) AS [avail],
       (SELECT st.[waiting] FROM [itemstatus] st WHERE st.[itemk] = x.[item type]) AS [waiting],
       (SELECT st.[unsent] FROM [itemstatus] st WHERE st.[itemk] = x.[item type]) AS [unsent],
       (SELECT st.[held] FROM [itemstatus] st WHERE st.[itemk] = x.[item type]) AS [held],
       (SELECT e.[supplier code] FROM [External Supplier Items] e
        WHERE e.[supplier] = po.[ordered from] AND e.[item] = x.[item type]
          AND e.[deleted] IS NULL
        ORDER BY e.[id] LIMIT 1) AS [FirstOfSupplier Code]
FROM (SELECT l.[order], l.[k], l.[item type], l.[buy], l.[count],
             IFNULL((SELECT SUM(r.[count]) FROM [PO - Items] r
                     WHERE r.[order] = l.[order] AND r.[item type] = l.[item type]
                       AND r.[supply date] IS NOT NULL AND r.[cancelled] IS NULL), 0) AS [came],
             IFNULL((SELECT SUM(o.[count]) FROM [PO - Items] o
                     WHERE o.[order] = l.[order] AND o.[item type] = l.[item type]
                       AND o.[supply date] IS NULL AND o.[cancelled] IS NULL
                       AND o.[id] < l.[id]), 0) AS [before],
             EXISTS (SELECT 1 FROM [PO - Items] o
                     WHERE o.[order] = l.[order] AND o.[item type] = l.[item type]
                       AND o.[supply date] IS NULL AND o.[cancelled] IS NULL
                       AND o.[id] > l.[id]) AS [later]
      FROM [PO - Items] l
      WHERE l.[supply date] IS NULL AND l.[cancelled] IS NULL) x
     INNER JOIN [purch order] po ON po.[k] = x.[order]
     LEFT JOIN [item types] i ON i.[k] = x.[item type]
     LEFT JOIN [sizes] s ON i.[size] = s.[k];

-- One row per delivered row of an order (cancelled ones left out): the day it came, how many
-- and at what cost, with the item's size and stock figures.
CREATE VIEW [po - recvd] AS
SELECT r.[order] AS [k], r.[supply date] AS [Supply Date], IFNULL(r.[count], 0) AS [qty],
       r.[k] AS [linek], r.[item type] AS [itemk], i.[name] AS [name], s.[size] AS [size],
       s.[listorder] AS [listorder], r.[buy] AS [cost],
       (SELECT st.[avail] FROM [itemstatus] st WHERE st.[itemk] = r.[item type]) AS [avail],
       (SELECT st.[waiting] FROM [itemstatus] st WHERE st.[itemk] = r.[item type]) AS [waiting],
       (SELECT st.[unsent] FROM [itemstatus] st WHERE st.[itemk] = r.[item type]) AS [unsent],
       (SELECT st.[held] FROM [itemstatus] st WHERE st.[itemk] = r.[item type]) AS [held]
FROM [PO - Items] r
     LEFT JOIN [item types] i ON i.[k] = r.[item type]
     LEFT JOIN [sizes] s ON i.[size] = s.[k]
WHERE r.[supply date] IS NOT NULL AND r.[cancelled] IS NULL;

-- The live item types a supplier lists, with the supplier's catalogue row and code; the
-- supplier's price stands in the sell price, shown there as the cost.
CREATE VIEW [supplier - item types and sizes] AS
SELECT t.[parent] AS [parent], t.[name] AS [name], t.[k] AS [k], t.[sizek] AS [sizek],
       t.[size] AS [size], t.[listorder] AS [listorder], t.[default buy] AS [default buy],
       e.[buy] AS [default sell], t.[taxgroup] AS [taxgroup], t.[inctax] AS [inctax],
       t.[avail] AS [avail], t.[backorder] AS [backorder], t.[isstock] AS [isstock],
       t.[deleted] AS [deleted], t.[reorderlevel] AS [reorderlevel],
       t.[minimumreorder] AS [minimumreorder], e.[supplier] AS [supplier], e.[k] AS [extk],
       e.[supplier code] AS [supplier code]
FROM [External Supplier Items] e INNER JOIN [item types and sizes] t ON e.[item] = t.[k]
WHERE e.[deleted] IS NULL;

-- One row per folder and family (or single item) of each supplier's live catalogue, as the
-- supplier window lists it: a folder's rows come together. A group of one size carries that
-- size's fields, the catalogue row's key and code, and the supplier's price as the sell price,
-- shown there as the cost.
CREATE VIEW [supplier - item folder count] AS
SELECT e.[supplier] AS [supplier], c.[id] AS [id], c.[name] AS [cat], MIN(t.[name]) AS [item],
       MAX(i.[icon]) AS [ficon], COUNT(*) AS [children],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[k]) END AS [fk],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[sizek]) END AS [fsizek],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[size]) END AS [fsize],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[listorder]) END AS [fsizeorder],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[default buy]) END AS [fbuy],
       CASE WHEN COUNT(*) = 1 THEN MIN(e.[buy]) END AS [fsell],
       CASE WHEN COUNT(*) = 1 THEN MIN(t.[inctax]) END AS [inctax],
       SUM(t.[avail]) AS [sumofavail], NULLIF(SUM(IFNULL(t.[backorder], 0)), 0) AS [sumofbackorder],
       CASE WHEN COUNT(*) = 1 THEN MIN(e.[k]) END AS [firstofextk],
       CASE WHEN COUNT(*) = 1 THEN MIN(e.[supplier code]) END AS [fsupcode]
FROM [External Supplier Items] e
     INNER JOIN [item types and sizes] t ON e.[item] = t.[k]
     INNER JOIN [item types] i ON i.[k] = t.[k]
     INNER JOIN [item categories] c ON t.[parent] = c.[id]
WHERE e.[deleted] IS NULL
GROUP BY e.[supplier], c.[id], IFNULL(i.[family], i.[k])
ORDER BY e.[supplier], c.[id], MIN(t.[name]);

-- One row per supplier: its name first (the list's row text), how many of its orders are
-- unsent and how many are sent and still open, and what it is owed over the open ones (goods
-- and shipping less what was paid; null when nothing is owed).
CREATE VIEW [Supplier List] AS
SELECT s.[name] AS [Supplier], s.[k] AS [k], s.[name] AS [name],
       (SELECT COUNT(*) FROM [purch order] p
        WHERE p.[ordered from] = s.[k] AND p.[closed] = 0 AND p.[order date] IS NULL)
           AS [notsent],
       (SELECT COUNT(*) FROM [purch order] p
        WHERE p.[ordered from] = s.[k] AND p.[closed] = 0 AND p.[order date] IS NOT NULL)
           AS [open],
       (SELECT NULLIF(SUM(IFNULL(o.[tbuy], 0) + IFNULL(o.[shipping], 0) - IFNULL(o.[tpay], 0)), 0)
        FROM [Supplier - PO summary] o
        WHERE o.[ordered from] = s.[k] AND o.[closed] = 0 AND o.[order date] IS NOT NULL)
           AS [towe],
       s.[active] AS [Active]
FROM [External Suppliers] s;
