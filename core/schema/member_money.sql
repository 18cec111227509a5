-- Each member's money, stored: one row per member key with the sums of [zz_member_money], so
-- that the member lists read them rather than summing every order and payment at each fill.
-- A new member's row, and the row of a member whose key changes, is written from that view.
-- Every other write changes the sums by what it changes: each trigger below writes, into
-- [zz_member_money_change], the order items and payments it touches as they were before the
-- write (sign -1) and as they are after it (sign 1), so that a save costs what it writes and not
-- the history of the members it touches. "Before" is worked out from the row's old values and
-- the other tables as they stand, which that write did not change: the figures stay right
-- whatever order other triggers on the same row run in. Who owes on an item can change through
-- another member's payment, so a payment or allocation changes the items it pays for too.
-- A payment counts for members when it has no account, as in [zz_member_payments].

CREATE TABLE [member money] (
    [k] TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    [totalbuy] REAL NOT NULL DEFAULT 0,
    [totalpay] REAL NOT NULL DEFAULT 0,
    [allocated] REAL NOT NULL DEFAULT 0,
    [openorders] INTEGER NOT NULL DEFAULT 0,
    [howmany] INTEGER NOT NULL DEFAULT 0,
    [owing] REAL NOT NULL DEFAULT 0
);

CREATE TRIGGER [member money_members_insert] AFTER INSERT ON [Members]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money] WHERE [k] = NEW.[k];
END;

CREATE TRIGGER [member money_members_key] AFTER UPDATE OF [k] ON [Members]
BEGIN
    DELETE FROM [member money] WHERE [k] = OLD.[k];
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money] WHERE [k] = NEW.[k];
END;

CREATE TRIGGER [member money_members_delete] AFTER DELETE ON [Members]
BEGIN
    DELETE FROM [member money] WHERE [k] = OLD.[k];
END;

CREATE TRIGGER [member money_change] INSTEAD OF INSERT ON [zz_member_money_change]
BEGIN
    UPDATE [member money] SET
        [totalbuy] = ROUND([totalbuy] + CASE WHEN NEW.[item] AND NEW.[cancelled] IS NULL
            THEN NEW.[sign] * COALESCE(NEW.[buy], 0) ELSE 0 END, 4),
        [totalpay] = ROUND([totalpay] + NEW.[sign] * COALESCE(NEW.[pay], 0), 4),
        [allocated] = ROUND([allocated] + NEW.[sign] * COALESCE(NEW.[allocated], 0), 4),
        [openorders] = [openorders] + CASE WHEN NEW.[item] AND NEW.[supplied] IS NULL
            AND NEW.[cancelled] IS NULL THEN NEW.[sign] ELSE 0 END,
        [howmany] = [howmany] + CASE WHEN NEW.[item] AND NEW.[cancelled] IS NULL
            AND ROUND(COALESCE(NEW.[buy], 0) - NEW.[paid], 4) > 0 THEN NEW.[sign] ELSE 0 END,
        [owing] = ROUND([owing] + CASE WHEN NEW.[item] AND NEW.[cancelled] IS NULL
            AND ROUND(COALESCE(NEW.[buy], 0) - NEW.[paid], 4) > 0
            THEN NEW.[sign] * (COALESCE(NEW.[buy], 0) - NEW.[paid]) ELSE 0 END, 4)
    WHERE [k] = NEW.[member];
END;

-- Orders: their items, bought by the order's member before and after.

CREATE TRIGGER [member money_order_insert] AFTER INSERT ON [order]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT NEW.[membership number], 1, 1, i.[buy], i.[cancelled], i.[supply date], i.[paid]
    FROM [zz_item_paid] i WHERE i.[order] = NEW.[k];
END;

CREATE TRIGGER [member money_order_update] AFTER UPDATE OF [k], [membership number] ON [order]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT OLD.[membership number], -1, 1, i.[buy], i.[cancelled], i.[supply date], i.[paid]
    FROM [zz_item_paid] i WHERE i.[order] = OLD.[k]
    UNION ALL
    SELECT NEW.[membership number], 1, 1, i.[buy], i.[cancelled], i.[supply date], i.[paid]
    FROM [zz_item_paid] i WHERE i.[order] = NEW.[k];
END;

CREATE TRIGGER [member money_order_delete] AFTER DELETE ON [order]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT OLD.[membership number], -1, 1, i.[buy], i.[cancelled], i.[supply date], i.[paid]
    FROM [zz_item_paid] i WHERE i.[order] = OLD.[k];
END;

-- Order items: the item as it was and as it is, each with the member of its order and what it
-- has been paid, which a write of the item does not change.

CREATE TRIGGER [member money_item_insert] AFTER INSERT ON [order items]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT o.[membership number], 1, 1, NEW.[buy], NEW.[cancelled], NEW.[supply date],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l WHERE l.[order] = NEW.[k])
    FROM [order] o WHERE o.[k] = NEW.[order];
END;

CREATE TRIGGER [member money_item_update]
AFTER UPDATE OF [k], [order], [buy], [supply date], [cancelled] ON [order items]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT o.[membership number], -1, 1, OLD.[buy], OLD.[cancelled], OLD.[supply date],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l WHERE l.[order] = OLD.[k])
    FROM [order] o WHERE o.[k] = OLD.[order]
    UNION ALL
    SELECT o.[membership number], 1, 1, NEW.[buy], NEW.[cancelled], NEW.[supply date],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l WHERE l.[order] = NEW.[k])
    FROM [order] o WHERE o.[k] = NEW.[order];
END;

CREATE TRIGGER [member money_item_delete] AFTER DELETE ON [order items]
BEGIN
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT o.[membership number], -1, 1, OLD.[buy], OLD.[cancelled], OLD.[supply date],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l WHERE l.[order] = OLD.[k])
    FROM [order] o WHERE o.[k] = OLD.[order];
END;

-- Payments: what the payer paid and allocated; and, when the payment's key or whether it counts
-- changes, the items its allocations pay for (allocations written before their payment, a
-- payment made a supplier payment, a payment deleted before its allocations), each as it is
-- and as it was with the payment as before.

CREATE TRIGGER [member money_payment_insert] AFTER INSERT ON [payments]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [pay], [allocated])
    SELECT NEW.[membership number], 1, NEW.[amount],
           (SELECT TOTAL(l.[amount]) FROM [payment link] l
            WHERE l.[payment] = NEW.[k] AND l.[refunded] IS NULL)
    WHERE NEW.[accountk] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l WHERE l.[payment] = NEW.[k])
      AND NEW.[accountk] IS NULL
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l
            WHERE l.[order] = i.[k] AND l.[payment] IS NOT NEW.[k])
    FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l WHERE l.[payment] = NEW.[k])
      AND NEW.[accountk] IS NULL;
END;

CREATE TRIGGER [member money_payment_update]
AFTER UPDATE OF [k], [membership number], [amount], [accountk] ON [payments]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [pay], [allocated])
    SELECT OLD.[membership number], -1, OLD.[amount],
           (SELECT TOTAL(l.[amount]) FROM [payment link] l
            WHERE l.[payment] = OLD.[k] AND l.[refunded] IS NULL)
    WHERE OLD.[accountk] IS NULL
    UNION ALL
    SELECT NEW.[membership number], 1, NEW.[amount],
           (SELECT TOTAL(l.[amount]) FROM [payment link] l
            WHERE l.[payment] = NEW.[k] AND l.[refunded] IS NULL)
    WHERE NEW.[accountk] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l
                    WHERE l.[payment] IN (OLD.[k], NEW.[k]))
      AND (OLD.[k] IS NOT NEW.[k] OR (OLD.[accountk] IS NULL) <> (NEW.[accountk] IS NULL))
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l
            WHERE l.[order] = i.[k] AND l.[payment] IS NOT NEW.[k])
           + CASE WHEN OLD.[accountk] IS NULL THEN
                 (SELECT TOTAL(l.[amount]) FROM [payment link] l
                  WHERE l.[order] = i.[k] AND l.[payment] = OLD.[k] AND l.[refunded] IS NULL)
             ELSE 0 END
    FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l
                    WHERE l.[payment] IN (OLD.[k], NEW.[k]))
      AND (OLD.[k] IS NOT NEW.[k] OR (OLD.[accountk] IS NULL) <> (NEW.[accountk] IS NULL));
END;

CREATE TRIGGER [member money_payment_delete] AFTER DELETE ON [payments]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [pay], [allocated])
    SELECT OLD.[membership number], -1, OLD.[amount],
           (SELECT TOTAL(l.[amount]) FROM [payment link] l
            WHERE l.[payment] = OLD.[k] AND l.[refunded] IS NULL)
    WHERE OLD.[accountk] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l WHERE l.[payment] = OLD.[k])
      AND OLD.[accountk] IS NULL
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           i.[paid] + (SELECT TOTAL(l.[amount]) FROM [payment link] l
                       WHERE l.[order] = i.[k] AND l.[payment] = OLD.[k] AND l.[refunded] IS NULL)
    FROM [zz_item_money] i
    WHERE i.[k] IN (SELECT l.[order] FROM [payment link] l WHERE l.[payment] = OLD.[k])
      AND OLD.[accountk] IS NULL;
END;

-- Allocations: what the payer allocated, and the item allocated to as it is and as it was with
-- the allocation as before.

CREATE TRIGGER [member money_link_insert] AFTER INSERT ON [payment link]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [allocated])
    SELECT p.[membership number], 1, NEW.[amount] FROM [zz_member_payments] p
    WHERE p.[k] = NEW.[payment] AND NEW.[refunded] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] = NEW.[order]
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l
            WHERE l.[order] = i.[k] AND l.[id] IS NOT NEW.[id])
    FROM [zz_item_money] i
    WHERE i.[k] = NEW.[order];
END;

CREATE TRIGGER [member money_link_update]
AFTER UPDATE OF [payment], [order], [amount], [refunded] ON [payment link]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [allocated])
    SELECT p.[membership number], -1, OLD.[amount] FROM [zz_member_payments] p
    WHERE p.[k] = OLD.[payment] AND OLD.[refunded] IS NULL
    UNION ALL
    SELECT p.[membership number], 1, NEW.[amount] FROM [zz_member_payments] p
    WHERE p.[k] = NEW.[payment] AND NEW.[refunded] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] IN (OLD.[order], NEW.[order])
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           (SELECT TOTAL(l.[amount]) FROM [zz_member_links] l
            WHERE l.[order] = i.[k] AND l.[id] IS NOT NEW.[id])
           + CASE WHEN i.[k] = OLD.[order] THEN
                 (SELECT TOTAL(OLD.[amount]) FROM [zz_member_payments] p
                  WHERE p.[k] = OLD.[payment] AND OLD.[refunded] IS NULL)
             ELSE 0 END
    FROM [zz_item_money] i
    WHERE i.[k] IN (OLD.[order], NEW.[order]);
END;

CREATE TRIGGER [member money_link_delete] AFTER DELETE ON [payment link]
BEGIN
    INSERT INTO [zz_member_money_change] ([member], [sign], [allocated])
    SELECT p.[membership number], -1, OLD.[amount] FROM [zz_member_payments] p
    WHERE p.[k] = OLD.[payment] AND OLD.[refunded] IS NULL;
    INSERT INTO [zz_member_money_change]
        ([member], [sign], [item], [buy], [cancelled], [supplied], [paid])
    SELECT i.[member], 1, 1, i.[buy], i.[cancelled], i.[supplied], i.[paid] FROM [zz_item_money] i
    WHERE i.[k] = OLD.[order]
    UNION ALL
    SELECT i.[member], -1, 1, i.[buy], i.[cancelled], i.[supplied],
           i.[paid] + (SELECT TOTAL(OLD.[amount]) FROM [zz_member_payments] p
                       WHERE p.[k] = OLD.[payment] AND OLD.[refunded] IS NULL)
    FROM [zz_item_money] i
    WHERE i.[k] = OLD.[order];
END;
