-- Saved queries that only the reports' query model reads: a member's gradings with their event,
-- the latest promotion per member and art, the promotion before each grading, and what was paid
-- towards each purchase order.

-- Live gradings, dated by their event when they have one.
CREATE VIEW [MemberGradings] AS
SELECT g.[k] AS [k], g.[grading] AS [Grading],
       COALESCE(gc.[date and time], g.[when]) AS [Date and Time], g.[artk] AS [artk],
       g.[dojang applied] AS [Dojang Applied], g.[membership number] AS [Membership Number],
       g.[result] AS [Result]
FROM [gradings] g
LEFT JOIN [grading calendar] gc ON gc.[k] = g.[grading]
WHERE g.[deleted] IS NULL;

-- Per member and art, the latest live grading with a result (the later key when two share a day).
CREATE VIEW [Member - Latest Promotion] AS
SELECT g.[membership number] AS [k], g.[artk] AS [artk], g.[when] AS [when],
       g.[result] AS [result]
FROM [gradings] g
WHERE g.[deleted] IS NULL AND g.[result] IS NOT NULL
  AND NOT EXISTS (
      SELECT 1 FROM [gradings] l
      WHERE l.[deleted] IS NULL AND l.[result] IS NOT NULL
        AND l.[membership number] = g.[membership number] AND l.[artk] = g.[artk]
        AND (l.[when] > g.[when] OR (l.[when] = g.[when] AND l.[k] > g.[k])));

-- Per live grading, the same member's latest earlier promotion in the same art and its belt.
CREATE VIEW [gradings - last promotion] AS
SELECT g.[k] AS [k], g.[artk] AS [artk], b.[level] AS [Level],
       b.[description] AS [Description], b.[colour] AS [Colour], p.[when] AS [when]
FROM [gradings] g
JOIN [gradings] p ON p.[k] = (
    SELECT e.[k] FROM [gradings] e
    WHERE e.[deleted] IS NULL AND e.[result] IS NOT NULL
      AND e.[membership number] = g.[membership number] AND e.[artk] = g.[artk]
      AND e.[when] < g.[when]
    ORDER BY e.[when] DESC, e.[k] DESC LIMIT 1)
LEFT JOIN [belts] b ON b.[k] = p.[result]
WHERE g.[deleted] IS NULL;

-- Per order and payment, the amount linked to the order (refunded links left out) and the payer.
-- Each pair is found at its first link rather than grouped, so that asking for one order reads
-- that order's links only.
CREATE VIEW [PO - payments] AS
SELECT l.[order] AS [order], p.[k] AS [payment], p.[stamp] AS [stamp],
       m.[Given Names] AS [Given Names], m.[Surname] AS [Surname],
       (SELECT SUM(s.[amount]) FROM [payment link] s
        WHERE s.[order] = l.[order] AND s.[payment] = l.[payment] AND s.[refunded] IS NULL)
           AS [Sumofamount],
       p.[accountk] AS [accountk]
FROM [payment link] l
JOIN [payments] p ON p.[k] = l.[payment]
LEFT JOIN [Members] m ON m.[k] = p.[membership number]
WHERE l.[refunded] IS NULL
  AND NOT EXISTS (SELECT 1 FROM [payment link] f
                  WHERE f.[order] = l.[order] AND f.[payment] = l.[payment]
                    AND f.[refunded] IS NULL AND f.[id] < l.[id]);
