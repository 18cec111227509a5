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

-- What each member has bought (items not cancelled) and paid.
CREATE VIEW [MembersBalance] AS
SELECT m.[k] AS [k],
       (SELECT TOTAL(i.[buy]) FROM [order] o
        INNER JOIN [order items] i ON i.[order] = o.[k]
        WHERE o.[membership number] = m.[k] AND i.[cancelled] IS NULL) AS [totalbuy],
       (SELECT TOTAL(p.[amount]) FROM [zz_member_payments] p
        WHERE p.[membership number] = m.[k]) AS [totalpay]
FROM [Members] m;

-- Member lists ------------------------------------------------------------------------------

-- The member lists: every member, once per art graded (artk Null without grades), each member's
-- rows together. The first column is the row's text. balance is what was paid less what was
-- bought; currentcredit what was paid and not yet allocated to items; openorders the items
-- not yet supplied; howmany the items still owing; needsaction whether a contract of the member
-- asks for the office's attention.
CREATE VIEW [app_memberlist] AS
SELECT (COALESCE(x.[Given Names], '') || ' ' || COALESCE(x.[Surname], '')) COLLATE NOCASE
           AS [Member Name],
       x.[k] AS [k], x.[dojang] AS [Dojang], x.[totalpay] - x.[totalbuy] AS [balance],
       x.[totalpay] AS [totalpay], x.[totalbuy] AS [totalbuy],
       x.[totalpay] - x.[allocated] AS [currentcredit], x.[openorders] AS [openorders],
       x.[Membership Number] AS [Membership Number], sa.[shouldpromote] AS [shouldpromote],
       x.[req] AS [req], x.[last photo] AS [last photo], x.[DOB] AS [DOB],
       x.[enrolment date] AS [Enrolment date], x.[Given Names] AS [Given Names],
       x.[Surname] AS [Surname], x.[active] AS [Active], x.[needsaction] AS [needsaction],
       x.[howmany] AS [howmany], g.[MaxOfResult] AS [Grade], g.[artk] AS [artk],
       g.[MaxOfResult] AS [beltk], g.[Level] AS [Level],
       (SELECT MAX(gd.[when]) FROM [gradings] gd
        WHERE gd.[membership number] = x.[k] AND gd.[artk] = g.[artk]
          AND +gd.[result] = g.[MaxOfResult] AND gd.[deleted] IS NULL) AS [gradedate],
       r.[name] AS [ratingname], r.[font] AS [ratingfont]
-- DISTINCT (each member is one row already) keeps this a query of its own, so that each sum
-- is worked out once per member rather than once for each column that reads it, while a
-- filter on k still reaches [Members].
FROM (
    SELECT DISTINCT m.[k] AS [k], m.[dojang] AS [dojang],
           m.[Membership Number] AS [Membership Number],
           m.[last photo] AS [last photo], m.[DOB] AS [DOB],
           m.[enrolment date] AS [enrolment date], m.[Given Names] AS [Given Names],
           m.[Surname] AS [Surname], m.[active] AS [active],
           mb.[totalbuy] AS [totalbuy], mb.[totalpay] AS [totalpay],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_payments] p
            INNER JOIN [payment link] l ON l.[payment] = p.[k]
            WHERE p.[membership number] = m.[k] AND l.[refunded] IS NULL) AS [allocated],
           (SELECT COUNT(*) FROM [order] o
            INNER JOIN [order items] i ON i.[order] = o.[k]
            WHERE o.[membership number] = m.[k] AND i.[supply date] IS NULL
              AND i.[cancelled] IS NULL) AS [openorders],
           (SELECT COUNT(*) FROM [datareq] d WHERE d.[student] = m.[k]) AS [req],
           -- One set of members for the whole query: the alert views are not run per member.
           m.[k] IN (SELECT a.[memberk] FROM [Contract - Days Out] a
                     UNION SELECT a.[memberk] FROM [Contract - needs signing] a
                     UNION SELECT a.[memberk] FROM [Contract - nearing end] a) AS [needsaction],
           (SELECT COUNT(*) FROM [order] o
            INNER JOIN [zz_item_paid] i ON i.[order] = o.[k]
            WHERE o.[membership number] = m.[k] AND i.[cancelled] IS NULL
              AND ROUND(i.[owing], 4) > 0) AS [howmany]
    FROM [Members] m
    INNER JOIN [MembersBalance] mb ON mb.[k] = m.[k]
) x
LEFT JOIN [Member - Current Grade] g ON g.[k] = x.[k]
LEFT JOIN [student art] sa ON sa.[memberk] = x.[k] AND sa.[artk] = g.[artk]
LEFT JOIN [ratings] r ON r.[k] = sa.[ratingk]
ORDER BY x.[k];
