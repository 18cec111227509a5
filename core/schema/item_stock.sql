-- Each item type's stock figures, stored: one row per item type key with the sums of
-- [zz_item_stock], so that opening a purchase order or the stock library reads them rather than
-- summing the item's whole history of orders and deliveries for every line.
-- A new item type's row, and the row of one whose key changes, is written from that view. Every
-- other write changes the sums by what it changes: each trigger below writes, into
-- [zz_item_stock_change], the purchase-order rows or member order items it touches as they were
-- before the write (sign -1) and as they are after it (sign 1). A purchase-order row counts with
-- the state of its order: "before" is worked out from the row's old values and the order as it
-- stands, which that write did not change, and a write of an order uses its old and new values
-- with its rows as they stand.

CREATE TABLE [item stock] (
    [k] TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
    [avail] INTEGER NOT NULL DEFAULT 0,
    [onorder] INTEGER NOT NULL DEFAULT 0,
    [unsent] INTEGER NOT NULL DEFAULT 0,
    [held] INTEGER NOT NULL DEFAULT 0
);

CREATE TRIGGER [item stock_items_insert] AFTER INSERT ON [item types]
BEGIN
    INSERT OR REPLACE INTO [item stock] SELECT * FROM [zz_item_stock] WHERE [k] = NEW.[k];
END;

CREATE TRIGGER [item stock_items_key] AFTER UPDATE OF [k] ON [item types]
WHEN OLD.[k] IS NOT NEW.[k]
BEGIN
    DELETE FROM [item stock] WHERE [k] = OLD.[k];
    INSERT OR REPLACE INTO [item stock] SELECT * FROM [zz_item_stock] WHERE [k] = NEW.[k];
END;

CREATE TRIGGER [item stock_items_delete] AFTER DELETE ON [item types]
BEGIN
    DELETE FROM [item stock] WHERE [k] = OLD.[k];
END;

CREATE TRIGGER [item stock_change] INSTEAD OF INSERT ON [zz_item_stock_change]
BEGIN
    UPDATE [item stock] SET
        [avail] = [avail] + NEW.[sign] * CASE
            WHEN NEW.[orderonly] THEN 0
            WHEN NEW.[member] THEN -(NEW.[supplied] IS NOT NULL)
            WHEN NEW.[supplied] IS NOT NULL AND NEW.[cancelled] IS NULL
            THEN IFNULL(NEW.[count], 0) ELSE 0 END,
        [onorder] = [onorder] + NEW.[sign] * CASE
            WHEN NEW.[cancelled] IS NULL AND NEW.[closed] = 0 AND NEW.[sent] IS NOT NULL
            THEN IFNULL(CASE WHEN NEW.[supplied] IS NULL THEN NEW.[count]
                             ELSE -NEW.[count] END, 0)
            ELSE 0 END,
        [unsent] = [unsent] + NEW.[sign] * CASE
            WHEN NEW.[supplied] IS NULL AND NEW.[cancelled] IS NULL AND NEW.[closed] = 0
                 AND NEW.[sent] IS NULL
            THEN IFNULL(NEW.[count], 0) ELSE 0 END,
        [held] = [held] + CASE WHEN NEW.[member] AND NEW.[supplied] IS NULL
                                    AND NEW.[cancelled] IS NULL THEN NEW.[sign] ELSE 0 END
    WHERE [k] = NEW.[k];
END;

-- Purchase orders: the parts of their rows that the order's state decides, as they were under
-- its old state and as they are under the new one. Rows of a key no order has count as received
-- stock only.

CREATE TRIGGER [item stock_order_insert] AFTER INSERT ON [purch order]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [orderonly], [count], [supplied],
                                        [cancelled], [sent], [closed])
    SELECT l.[item type], 1, 1, l.[count], l.[supply date], l.[cancelled], NEW.[order date],
           NEW.[closed]
    FROM [PO - Items] l WHERE l.[order] = NEW.[k];
END;

CREATE TRIGGER [item stock_order_update] AFTER UPDATE OF [k], [order date], [closed] ON [purch order]
WHEN OLD.[k] IS NOT NEW.[k] OR OLD.[order date] IS NOT NEW.[order date]
     OR OLD.[closed] IS NOT NEW.[closed]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [orderonly], [count], [supplied],
                                        [cancelled], [sent], [closed])
    SELECT l.[item type], -1, 1, l.[count], l.[supply date], l.[cancelled], OLD.[order date],
           OLD.[closed]
    FROM [PO - Items] l WHERE l.[order] = OLD.[k]
    UNION ALL
    SELECT l.[item type], 1, 1, l.[count], l.[supply date], l.[cancelled], NEW.[order date],
           NEW.[closed]
    FROM [PO - Items] l WHERE l.[order] = NEW.[k];
END;

CREATE TRIGGER [item stock_order_delete] AFTER DELETE ON [purch order]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [orderonly], [count], [supplied],
                                        [cancelled], [sent], [closed])
    SELECT l.[item type], -1, 1, l.[count], l.[supply date], l.[cancelled], OLD.[order date],
           OLD.[closed]
    FROM [PO - Items] l WHERE l.[order] = OLD.[k];
END;

-- Purchase-order rows: the row as it was and as it is, each with its order as it stands.

CREATE TRIGGER [item stock_line_insert] AFTER INSERT ON [PO - Items]
BEGIN
    INSERT INTO [zz_item_stock_change]
        ([k], [sign], [count], [supplied], [cancelled], [sent], [closed])
    SELECT NEW.[item type], 1, NEW.[count], NEW.[supply date], NEW.[cancelled],
           po.[order date], po.[closed]
    FROM (SELECT 1) LEFT JOIN [purch order] po ON NEW.[order] = po.[k];
END;

CREATE TRIGGER [item stock_line_update]
AFTER UPDATE OF [order], [item type], [count], [supply date], [cancelled] ON [PO - Items]
WHEN OLD.[order] IS NOT NEW.[order] OR OLD.[item type] IS NOT NEW.[item type]
     OR OLD.[count] IS NOT NEW.[count] OR OLD.[supply date] IS NOT NEW.[supply date]
     OR OLD.[cancelled] IS NOT NEW.[cancelled]
BEGIN
    INSERT INTO [zz_item_stock_change]
        ([k], [sign], [count], [supplied], [cancelled], [sent], [closed])
    SELECT OLD.[item type], -1, OLD.[count], OLD.[supply date], OLD.[cancelled],
           po.[order date], po.[closed]
    FROM (SELECT 1) LEFT JOIN [purch order] po ON OLD.[order] = po.[k]
    UNION ALL
    SELECT NEW.[item type], 1, NEW.[count], NEW.[supply date], NEW.[cancelled],
           po.[order date], po.[closed]
    FROM (SELECT 1) LEFT JOIN [purch order] po ON NEW.[order] = po.[k];
END;

CREATE TRIGGER [item stock_line_delete] AFTER DELETE ON [PO - Items]
BEGIN
    INSERT INTO [zz_item_stock_change]
        ([k], [sign], [count], [supplied], [cancelled], [sent], [closed])
    SELECT OLD.[item type], -1, OLD.[count], OLD.[supply date], OLD.[cancelled],
           po.[order date], po.[closed]
    FROM (SELECT 1) LEFT JOIN [purch order] po ON OLD.[order] = po.[k];
END;

-- Member order items: handed over, or waited for.

CREATE TRIGGER [item stock_member_insert] AFTER INSERT ON [order items]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [member], [supplied], [cancelled])
    VALUES (NEW.[item type], 1, 1, NEW.[supply date], NEW.[cancelled]);
END;

CREATE TRIGGER [item stock_member_update]
AFTER UPDATE OF [item type], [supply date], [cancelled] ON [order items]
WHEN OLD.[item type] IS NOT NEW.[item type] OR OLD.[supply date] IS NOT NEW.[supply date]
     OR OLD.[cancelled] IS NOT NEW.[cancelled]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [member], [supplied], [cancelled])
    VALUES (OLD.[item type], -1, 1, OLD.[supply date], OLD.[cancelled]),
           (NEW.[item type], 1, 1, NEW.[supply date], NEW.[cancelled]);
END;

CREATE TRIGGER [item stock_member_delete] AFTER DELETE ON [order items]
BEGIN
    INSERT INTO [zz_item_stock_change] ([k], [sign], [member], [supplied], [cancelled])
    VALUES (OLD.[item type], -1, 1, OLD.[supply date], OLD.[cancelled]);
END;
