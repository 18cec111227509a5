-- Each member's money, stored: one row per member key with the sums of [zz_member_money], so
-- that the member lists read them rather than summing every order and payment at each fill.
-- The triggers below write a member's row again, from that view, whenever a row it sums is
-- written: the members of the old and of the new values alike. Who owes on an item can change
-- through another member's payment, so a payment or link touches its payer and the buyers of
-- the items it pays for. Sums are never added to or taken from the stored figures.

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

CREATE TRIGGER [member money_order_insert] AFTER INSERT ON [order]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] = NEW.[membership number];
END;

CREATE TRIGGER [member money_order_update] AFTER UPDATE OF [k], [membership number] ON [order]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (OLD.[membership number], NEW.[membership number]);
END;

CREATE TRIGGER [member money_order_delete] AFTER DELETE ON [order]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] = OLD.[membership number];
END;

CREATE TRIGGER [member money_item_insert] AFTER INSERT ON [order items]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT o.[membership number] FROM [order] o WHERE o.[k] = NEW.[order]);
END;

CREATE TRIGGER [member money_item_update]
AFTER UPDATE OF [k], [order], [buy], [supply date], [cancelled] ON [order items]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT o.[membership number] FROM [order] o
                  WHERE o.[k] IN (OLD.[order], NEW.[order]));
END;

CREATE TRIGGER [member money_item_delete] AFTER DELETE ON [order items]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT o.[membership number] FROM [order] o WHERE o.[k] = OLD.[order]);
END;

CREATE TRIGGER [member money_payment_insert] AFTER INSERT ON [payments]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] = NEW.[membership number]
       OR [k] IN (SELECT o.[membership number] FROM [payment link] l
                  INNER JOIN [order items] i ON i.[k] = l.[order]
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE l.[payment] = NEW.[k]);
END;

CREATE TRIGGER [member money_payment_update]
AFTER UPDATE OF [k], [membership number], [amount], [accountk] ON [payments]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (OLD.[membership number], NEW.[membership number])
       OR [k] IN (SELECT o.[membership number] FROM [payment link] l
                  INNER JOIN [order items] i ON i.[k] = l.[order]
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE l.[payment] IN (OLD.[k], NEW.[k]));
END;

CREATE TRIGGER [member money_payment_delete] AFTER DELETE ON [payments]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] = OLD.[membership number]
       OR [k] IN (SELECT o.[membership number] FROM [payment link] l
                  INNER JOIN [order items] i ON i.[k] = l.[order]
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE l.[payment] = OLD.[k]);
END;

CREATE TRIGGER [member money_link_insert] AFTER INSERT ON [payment link]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT p.[membership number] FROM [payments] p WHERE p.[k] = NEW.[payment])
       OR [k] IN (SELECT o.[membership number] FROM [order items] i
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE i.[k] = NEW.[order]);
END;

CREATE TRIGGER [member money_link_update]
AFTER UPDATE OF [payment], [order], [amount], [refunded] ON [payment link]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT p.[membership number] FROM [payments] p
                  WHERE p.[k] IN (OLD.[payment], NEW.[payment]))
       OR [k] IN (SELECT o.[membership number] FROM [order items] i
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE i.[k] IN (OLD.[order], NEW.[order]));
END;

CREATE TRIGGER [member money_link_delete] AFTER DELETE ON [payment link]
BEGIN
    INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money]
    WHERE [k] IN (SELECT p.[membership number] FROM [payments] p WHERE p.[k] = OLD.[payment])
       OR [k] IN (SELECT o.[membership number] FROM [order items] i
                  INNER JOIN [order] o ON o.[k] = i.[order]
                  WHERE i.[k] = OLD.[order]);
END;
