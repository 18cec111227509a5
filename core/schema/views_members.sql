-- Saved queries of the member lists and of the members' money.
--
-- Supplier payments are kept in [payments] under the key of the staff member who paid, with
-- the account paid from and links to purchase orders; no member's money counts them. They are
-- told apart by their account alone: a link's key cannot tell an order item from a purchase
-- order, since both tables number their keys from the same site code. A link whose allocation
-- was cancelled (refunded) counts nowhere.

-- Money -------------------------------------------------------------------------------------

-- The payments members made.
CREATE VIEW [zz_member_payments] AS
SELECT p.[k] AS [k], p.[membership number] AS [membership number], p.[amount] AS [amount],
       p.[notes] AS [notes], p.[stamp] AS [stamp]
FROM [payments] p
WHERE p.[accountk] IS NULL;

-- Each order item with what members have paid of it and what is still owed.
CREATE VIEW [zz_item_paid] AS
SELECT i.[k] AS [k], i.[order] AS [order], i.[buy] AS [buy], i.[cancelled] AS [cancelled],
       i.[supply date] AS [supply date], i.[paid] AS [paid],
       COALESCE(i.[buy], 0) - i.[paid] AS [owing]
FROM (
    SELECT oi.*,
           (SELECT TOTAL(l.[amount]) FROM [payment link] l
            INNER JOIN [zz_member_payments] p ON p.[k] = l.[payment]
            WHERE l.[order] = oi.[k] AND l.[refunded] IS NULL) AS [paid]
    FROM [order items] oi
) i;

-- The allocations of members' payments that count, those not refunded: what an order item has
-- been paid is the sum of these rows naming it.
CREATE VIEW [zz_member_links] AS
SELECT l.[id] AS [id], l.[payment] AS [payment], l.[order] AS [order], l.[amount] AS [amount]
FROM [payment link] l
INNER JOIN [zz_member_payments] p ON p.[k] = l.[payment]
WHERE l.[refunded] IS NULL;

-- Each member's money worked out from the orders and payments: what was bought (items not
-- cancelled) and paid, how much of the payments went to items, the items not yet supplied, the
-- items still owing and what they still owe after every payment linked to them, whoever paid.
-- Sums are rounded to the money's four decimals. [member money] keeps these rows stored, in
-- these columns and this order, and its triggers write them from here.
CREATE VIEW [zz_member_money] AS
SELECT m.[k] AS [k],
       ROUND((SELECT TOTAL(i.[buy]) FROM [order] o
              INNER JOIN [order items] i ON i.[order] = o.[k]
              WHERE o.[membership number] = m.[k] AND i.[cancelled] IS NULL), 4) AS [totalbuy],
       ROUND((SELECT TOTAL(p.[amount]) FROM [zz_member_payments] p
              WHERE p.[membership number] = m.[k]), 4) AS [totalpay],
       ROUND((SELECT TOTAL(l.[amount]) FROM [zz_member_payments] p
              INNER JOIN [payment link] l ON l.[payment] = p.[k]
              WHERE p.[membership number] = m.[k] AND l.[refunded] IS NULL), 4) AS [allocated],
       (SELECT COUNT(*) FROM [order] o
        INNER JOIN [order items] i ON i.[order] = o.[k]
        WHERE o.[membership number] = m.[k] AND i.[supply date] IS NULL
          AND i.[cancelled] IS NULL) AS [openorders],
       (SELECT COUNT(*) FROM [order] o
        INNER JOIN [zz_item_paid] i ON i.[order] = o.[k]
        WHERE o.[membership number] = m.[k] AND i.[cancelled] IS NULL
          AND ROUND(i.[owing], 4) > 0) AS [howmany],
       ROUND((SELECT TOTAL(i.[owing]) FROM [order] o
              INNER JOIN [zz_item_paid] i ON i.[order] = o.[k]
              WHERE o.[membership number] = m.[k] AND i.[cancelled] IS NULL
                AND ROUND(i.[owing], 4) > 0), 4) AS [owing]
FROM [Members] m;

-- Each order item of an order with its buyer, the order's member, and what members have paid
-- of it: the item as the stored money of its buyer counts it.
CREATE VIEW [zz_item_money] AS
SELECT i.[k] AS [k], o.[membership number] AS [member], i.[buy] AS [buy],
       i.[cancelled] AS [cancelled], i.[supply date] AS [supplied], i.[paid] AS [paid]
FROM [zz_item_paid] i
INNER JOIN [order] o ON o.[k] = i.[order];

-- A row written here changes the stored money of its member by what one order item (item 1:
-- its buy, cancelled and supply date, and what has been paid of it) or one payment (pay) and
-- allocation (allocated) add to the member's sums; sign -1 takes it away. Nothing is kept here:
-- the triggers of [member money] write a row as the item or payment was before a change and
-- one as it is after, so a save costs what it writes, not the member's history.
CREATE VIEW [zz_member_money_change] AS
SELECT NULL AS [member], 0 AS [sign], 0 AS [item], NULL AS [buy], NULL AS [cancelled],
       NULL AS [supplied], 0 AS [paid], NULL AS [pay], NULL AS [allocated]
WHERE 0;

-- What each member has bought (items not cancelled) and paid, and the member's balance: the
-- member's own payments not yet linked to any item, less what the member's own items still owe
-- after every payment linked to them, whoever paid. A parent who pays a child's bills spends
-- the parent's credit and clears the child's debt.
CREATE VIEW [MembersBalance] AS
SELECT m.[k] AS [k], COALESCE(mm.[totalbuy], 0) AS [totalbuy],
       COALESCE(mm.[totalpay], 0) AS [totalpay],
       ROUND(COALESCE(mm.[totalpay], 0) - COALESCE(mm.[allocated], 0)
             - COALESCE(mm.[owing], 0), 4) AS [balance]
FROM [Members] m
LEFT JOIN [member money] mm ON mm.[k] = m.[k];

-- Member lists ------------------------------------------------------------------------------

-- The member lists: every member, once per art graded (artk Null without grades), each member's
-- rows together. The first column is the row's text. balance is the balance of MembersBalance;
-- currentcredit what was paid and not yet allocated to items; openorders the items
-- not yet supplied; howmany the items still owing; needsaction whether a contract of the member
-- asks for the office's attention. The money is read as [member money] keeps it, not summed
-- again for every member at each reading.
CREATE VIEW [app_memberlist] AS
SELECT (COALESCE(m.[Given Names], '') || ' ' || COALESCE(m.[Surname], '')) COLLATE NOCASE
           AS [Member Name],
       m.[k] AS [k], m.[dojang] AS [Dojang],
       ROUND(COALESCE(mm.[totalpay], 0) - COALESCE(mm.[allocated], 0)
             - COALESCE(mm.[owing], 0), 4) AS [balance],
       COALESCE(mm.[totalpay], 0) AS [totalpay], COALESCE(mm.[totalbuy], 0) AS [totalbuy],
       COALESCE(mm.[totalpay], 0) - COALESCE(mm.[allocated], 0) AS [currentcredit],
       COALESCE(mm.[openorders], 0) AS [openorders],
       m.[Membership Number] AS [Membership Number], sa.[shouldpromote] AS [shouldpromote],
       (SELECT COUNT(*) FROM [datareq] d WHERE d.[student] = m.[k]) AS [req],
       m.[last photo] AS [last photo], m.[DOB] AS [DOB],
       m.[enrolment date] AS [Enrolment date], m.[Given Names] AS [Given Names],
       m.[Surname] AS [Surname], m.[active] AS [Active],
       -- Asked member by member: a list of a few members (a broadcast) then reads their
       -- requirements and contracts alone, not every member's. The days out are looked up by
       -- the member, as [Contract - Days Out] counts them, without grouping the whole table.
       (EXISTS (SELECT 1 FROM [days out of contract] d
                INNER JOIN [Contract Config] cc ON cc.[contractconfigk] = d.[contractconfigk]
                WHERE d.[memberk] = m.[k] AND cc.[deleted] IS NULL)
        OR EXISTS (SELECT 1 FROM [Contract - needs signing] a WHERE a.[memberk] = m.[k])
        OR EXISTS (SELECT 1 FROM [Contract - nearing end] a WHERE a.[memberk] = m.[k]))
           AS [needsaction],
       COALESCE(mm.[howmany], 0) AS [howmany], g.[MaxOfResult] AS [Grade], g.[artk] AS [artk],
       g.[MaxOfResult] AS [beltk], g.[Level] AS [Level],
       (SELECT MAX(gd.[when]) FROM [gradings] gd
        WHERE gd.[membership number] = m.[k] AND gd.[artk] = g.[artk]
          AND +gd.[result] = g.[MaxOfResult] AND gd.[deleted] IS NULL) AS [gradedate],
       r.[name] AS [ratingname], r.[font] AS [ratingfont]
FROM [Members] m
LEFT JOIN [member money] mm ON mm.[k] = m.[k]
LEFT JOIN [Member - Current Grade] g ON g.[k] = m.[k]
LEFT JOIN [student art] sa ON sa.[memberk] = m.[k] AND sa.[artk] = g.[artk]
LEFT JOIN [ratings] r ON r.[k] = sa.[ratingk]
ORDER BY m.[k];
