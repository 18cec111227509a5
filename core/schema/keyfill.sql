-- Key fill: a row inserted without its key gets db.id at once, as insertkeyed and the bulk
-- fills would give it. Rows inserted with a key, and rows without a site code, are left alone.

CREATE TRIGGER [Members_keyfill] AFTER INSERT ON [Members]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Members] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [family_keyfill] AFTER INSERT ON [family]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [family] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [compresults_keyfill] AFTER INSERT ON [compresults]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [compresults] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [meta-field_keyfill] AFTER INSERT ON [meta-field]
    WHEN NEW.[metak] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [meta-field] SET [metak] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [member sizes_keyfill] AFTER INSERT ON [member sizes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [member sizes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [order_keyfill] AFTER INSERT ON [order]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [order] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [order items_keyfill] AFTER INSERT ON [order items]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [order items] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [payments_keyfill] AFTER INSERT ON [payments]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [payments] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [payment link_keyfill] AFTER INSERT ON [payment link]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [payment link] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [ledger_keyfill] AFTER INSERT ON [ledger]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [ledger] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [accounts_keyfill] AFTER INSERT ON [accounts]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [accounts] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Contract Type_keyfill] AFTER INSERT ON [Contract Type]
    WHEN NEW.[contracttypek] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Contract Type] SET [contracttypek] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [contract type bill options_keyfill] AFTER INSERT ON [contract type bill options]
    WHEN NEW.[billoptionk] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [contract type bill options] SET [billoptionk] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Fee Groups_keyfill] AFTER INSERT ON [Fee Groups]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Fee Groups] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Fee Group Link_keyfill] AFTER INSERT ON [Fee Group Link]
    WHEN NEW.[linkk] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Fee Group Link] SET [linkk] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Fee Discounts_keyfill] AFTER INSERT ON [Fee Discounts]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Fee Discounts] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Discount Rows_keyfill] AFTER INSERT ON [Discount Rows]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Discount Rows] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Contract Config_keyfill] AFTER INSERT ON [Contract Config]
    WHEN NEW.[contractconfigk] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Contract Config] SET [contractconfigk] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Contract_keyfill] AFTER INSERT ON [Contract]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Contract] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Contract Coverage_keyfill] AFTER INSERT ON [Contract Coverage]
    WHEN NEW.[coveragek] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Contract Coverage] SET [coveragek] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [ClassTimes_keyfill] AFTER INSERT ON [ClassTimes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [ClassTimes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Classes_keyfill] AFTER INSERT ON [Classes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Classes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Rooms_keyfill] AFTER INSERT ON [Rooms]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Rooms] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Cancelled Classes_keyfill] AFTER INSERT ON [Cancelled Classes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Cancelled Classes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [ClassReportSched_keyfill] AFTER INSERT ON [ClassReportSched]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [ClassReportSched] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [tagdays_keyfill] AFTER INSERT ON [tagdays]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [tagdays] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [tagtypes_keyfill] AFTER INSERT ON [tagtypes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [tagtypes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [views_keyfill] AFTER INSERT ON [views]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [views] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Attendance_keyfill] AFTER INSERT ON [Attendance]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Attendance] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [other id_keyfill] AFTER INSERT ON [other id]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [other id] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [item barcodes_keyfill] AFTER INSERT ON [item barcodes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [item barcodes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [grading calendar_keyfill] AFTER INSERT ON [grading calendar]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [grading calendar] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [grading requirements_keyfill] AFTER INSERT ON [grading requirements]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [grading requirements] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [grading submissions_keyfill] AFTER INSERT ON [grading submissions]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [grading submissions] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [gradings_keyfill] AFTER INSERT ON [gradings]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [gradings] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [art_keyfill] AFTER INSERT ON [art]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [art] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [belts_keyfill] AFTER INSERT ON [belts]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [belts] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [ratings_keyfill] AFTER INSERT ON [ratings]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [ratings] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [item types_keyfill] AFTER INSERT ON [item types]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [item types] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [sizegroups_keyfill] AFTER INSERT ON [sizegroups]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [sizegroups] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [sizes_keyfill] AFTER INSERT ON [sizes]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [sizes] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [purch order_keyfill] AFTER INSERT ON [purch order]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [purch order] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [PO - Items_keyfill] AFTER INSERT ON [PO - Items]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [PO - Items] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [External Suppliers_keyfill] AFTER INSERT ON [External Suppliers]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [External Suppliers] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [External Supplier Items_keyfill] AFTER INSERT ON [External Supplier Items]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [External Supplier Items] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [stock locations_keyfill] AFTER INSERT ON [stock locations]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [stock locations] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [reports_keyfill] AFTER INSERT ON [reports]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [reports] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [reporttables_keyfill] AFTER INSERT ON [reporttables]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [reporttables] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [reportfolders_keyfill] AFTER INSERT ON [reportfolders]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [reportfolders] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [inputdevices_keyfill] AFTER INSERT ON [inputdevices]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [inputdevices] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [taxlocation_keyfill] AFTER INSERT ON [taxlocation]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [taxlocation] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [taxgroup_keyfill] AFTER INSERT ON [taxgroup]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [taxgroup] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [taxrate_keyfill] AFTER INSERT ON [taxrate]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [taxrate] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [dojangs_keyfill] AFTER INSERT ON [dojangs]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [dojangs] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [pictures_keyfill] AFTER INSERT ON [pictures]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [pictures] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [todo_keyfill] AFTER INSERT ON [todo]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [todo] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;

CREATE TRIGGER [Student Agreement_keyfill] AFTER INSERT ON [Student Agreement]
    WHEN NEW.[k] IS NULL AND NEW.[db] IS NOT NULL
BEGIN
    UPDATE [Student Agreement] SET [k] = NEW.[db] || '.' || NEW.[id] WHERE [id] = NEW.[id];
END;
