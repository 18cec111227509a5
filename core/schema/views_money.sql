-- Saved queries of the order and payment rows: what members still owe, and every order item
-- and payment by month for the member lists and the member window.
--
-- Rows are order items (infotype 1), money received (infotype 2) and payouts given back as
-- change (infotype 3, a negative amount). Payments and what was paid of an item come from the
-- member money views, which leave supplier payments and refunded allocations out. The first
-- column of each row list is the text of the row it becomes.

-- The live items of members with money still owing on them. grade is the member's highest
-- grade in any art, read from the member's own gradings so that no other member's are grouped.
CREATE VIEW [ordersowingmoney] AS
SELECT COALESCE(t.[name], oi.[description], '') AS [Item], o.[membership number] AS [studentk],
       m.[Family] AS [familyk], oi.[k] AS [Order Items.k],
       m.[Membership Number] AS [Membership Number], m.[Given Names] AS [Given Names],
       m.[Surname] AS [Surname],
       (SELECT b.[k] FROM [gradings] gd INNER JOIN [belts] b ON b.[k] = gd.[result]
        WHERE gd.[membership number] = m.[k] AND gd.[deleted] IS NULL
        ORDER BY b.[level] DESC LIMIT 1) AS [grade],
       (SELECT b.[k] FROM [gradings] gd INNER JOIN [belts] b ON b.[k] = gd.[result]
        WHERE gd.[membership number] = m.[k] AND gd.[deleted] IS NULL
        ORDER BY b.[level] DESC LIMIT 1) AS [beltk],
       oi.[item type] AS [type], t.[name] AS [desc], oi.[description] AS [Description],
       oi.[buy] AS [buy], ip.[owing] AS [owing], oi.[supply date] AS [Supply Date],
       oi.[taxdetail] AS [taxdetail], o.[order date] AS [sortdate],
       oi.[description] AS [comment], oi.[cancelled] AS [cancelled], 1 AS [infotype],
       oi.[suppliercode] AS [suppliercode],
       CASE WHEN oi.[suppliercode] = 'contract' THEN oi.[locationk] END AS [supplieritemk]
FROM [order] o
INNER JOIN [Members] m ON m.[k] = o.[membership number]
INNER JOIN [order items] oi ON oi.[order] = o.[k]
INNER JOIN [zz_item_paid] ip ON ip.[k] = oi.[k]
LEFT JOIN [item types] t ON t.[k] = oi.[item type]
WHERE oi.[cancelled] IS NULL AND ROUND(ip.[owing], 4) > 0;

-- Every order item and every payment that is not a supplier payment, one row each, with the
-- buyer's or payer's key in studentk (Null for no listed member). sik is the contract of a
-- scheduled contract charge.
CREATE VIEW [zz_orders_and_payments] AS
SELECT COALESCE(t.[name], oi.[description], '') AS [Item], oi.[k] AS [k],
       o.[membership number] AS [studentk], o.[order date] AS [sortdate],
       oi.[item type] AS [type], t.[name] AS [desc], oi.[description] AS [comment],
       oi.[description] AS [Description], oi.[supply date] AS [supply Date],
       oi.[cancelled] AS [cancelled], 1 AS [infotype], NULL AS [amount], oi.[buy] AS [buy],
       ip.[owing] AS [owing], oi.[taxdetail] AS [taxdetail], oi.[suppliercode] AS [suppliercode],
       CASE WHEN oi.[suppliercode] = 'contract' THEN oi.[locationk] END AS [sik],
       oi.[locationk] AS [locationk]
FROM [order] o
INNER JOIN [order items] oi ON oi.[order] = o.[k]
INNER JOIN [zz_item_paid] ip ON ip.[k] = oi.[k]
LEFT JOIN [item types] t ON t.[k] = oi.[item type]
UNION ALL
SELECT CASE WHEN p.[amount] < 0 THEN 'Payout' ELSE 'Payment' END, p.[k],
       p.[membership number], p.[stamp], NULL,
       CASE WHEN p.[amount] < 0 THEN 'Payout' ELSE 'Payment' END, p.[notes], p.[notes], NULL,
       NULL, CASE WHEN p.[amount] < 0 THEN 3 ELSE 2 END, p.[amount], NULL, NULL, NULL, NULL,
       NULL, NULL
FROM [zz_member_payments] p;

-- Every order item and payment of members, once for each art the member holds a grade in (artk
-- and grade Null for a member without grades), with the month and year of its day. k is the
-- row's own key, the order item's or the payment's.
CREATE VIEW [MonthOrdersAndPayments] AS
SELECT r.[Item] AS [Item], r.[k] AS [OrderItemk], r.[k] AS [k], r.[studentk] AS [studentk],
       m.[Membership Number] AS [membership number], m.[Given Names] AS [given names],
       m.[Surname] AS [surname], g.[MaxOfResult] AS [grade], r.[sortdate] AS [sortdate],
       r.[type] AS [type], r.[desc] AS [desc], r.[comment] AS [comment],
       r.[Description] AS [Description], r.[supply Date] AS [supply Date],
       r.[cancelled] AS [cancelled], r.[infotype] AS [infotype], r.[amount] AS [amount],
       r.[buy] AS [buy], r.[owing] AS [owing], r.[taxdetail] AS [taxdetail],
       r.[suppliercode] AS [suppliercode], r.[sik] AS [supplieritemk],
       r.[locationk] AS [locationk], g.[artk] AS [artk], month(r.[sortdate]) AS [m],
       year(r.[sortdate]) AS [y], r.[sortdate] AS [Order Date]
FROM [zz_orders_and_payments] r
INNER JOIN [Members] m ON m.[k] = r.[studentk]
LEFT JOIN [Member - Current Grade] g ON g.[k] = m.[k];

-- The same rows for everyone who bought or paid, members or not, once each: [Membership Number]
-- is the buyer's or payer's member key, Null for money from no listed member.
CREATE VIEW [MonthOrdersAndPaymentscombined] AS
SELECT r.[Item] AS [Item], r.[k] AS [OrderItemk], r.[k] AS [k], r.[studentk] AS [studentk],
       r.[studentk] AS [Membership Number], m.[Given Names] AS [given names],
       m.[Surname] AS [surname], r.[sortdate] AS [sortdate], r.[type] AS [type],
       r.[desc] AS [desc], r.[comment] AS [comment], r.[Description] AS [Description],
       r.[supply Date] AS [supply Date], r.[cancelled] AS [cancelled],
       r.[infotype] AS [infotype], r.[amount] AS [amount], r.[buy] AS [buy],
       r.[owing] AS [owing], r.[taxdetail] AS [taxdetail], r.[suppliercode] AS [suppliercode],
       r.[sik] AS [sik], r.[locationk] AS [locationk], month(r.[sortdate]) AS [m],
       year(r.[sortdate]) AS [y], r.[sortdate] AS [Order Date]
FROM [zz_orders_and_payments] r
LEFT JOIN [Members] m ON m.[k] = r.[studentk];

-- Each member's money not yet allocated to items: what they paid less what of it went to items.
CREATE VIEW [MembersPaidSurplus] AS
SELECT p.[membership number] AS [Membership Number],
       TOTAL(p.[amount]) - TOTAL((SELECT TOTAL(l.[amount]) FROM [payment link] l
                                  WHERE l.[payment] = p.[k] AND l.[refunded] IS NULL))
           AS [balance]
FROM [zz_member_payments] p
INNER JOIN [Members] m ON m.[k] = p.[membership number]
GROUP BY p.[membership number];
