-- Every table of the school database, with its indexes. Dates are OLE date serials (REAL),
-- Booleans 1/0, money REAL rounded to 4 decimals by the writer, text compared without case.
-- No FOREIGN KEY constraints: several reference columns are overloaded or hold working keys.

-- Application core ------------------------------------------------------------------------

CREATE TABLE [System Variables] (
    [Variable] TEXT COLLATE NOCASE NOT NULL,
    [Value] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [System Variables_Variable] ON [System Variables] ([Variable]);

CREATE TABLE [windows] (
    [k] TEXT COLLATE NOCASE,
    [top] INTEGER,
    [left] INTEGER,
    [height] INTEGER,
    [width] INTEGER,
    [window] INTEGER,
    [key] TEXT COLLATE NOCASE,
    [sortcols] TEXT COLLATE NOCASE,
    [sortorders] TEXT COLLATE NOCASE,
    [maximised] TEXT COLLATE NOCASE,
    [widths] TEXT COLLATE NOCASE
);
CREATE INDEX [windows_k] ON [windows] ([k]);

CREATE TABLE [member generation] (
    [use] INTEGER NOT NULL DEFAULT 0,
    [pattern] TEXT COLLATE NOCASE,
    [sequence next] INTEGER,
    [sequence format] TEXT COLLATE NOCASE,
    [sequence cycle] INTEGER NOT NULL DEFAULT 0,
    [date format] TEXT COLLATE NOCASE,
    [last] REAL
);

CREATE TABLE [postcodes] (
    [suburb] TEXT COLLATE NOCASE,
    [state] TEXT COLLATE NOCASE,
    [country] TEXT COLLATE NOCASE,
    [postcode] TEXT COLLATE NOCASE
);
CREATE INDEX [postcodes_suburb] ON [postcodes] ([suburb], [state], [country]);
CREATE INDEX [postcodes_state] ON [postcodes] ([state]);

CREATE TABLE [marital status] (
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [marital status] TEXT COLLATE NOCASE
);

-- Window and list framework ---------------------------------------------------------------

CREATE TABLE [windowdefaults] (
    [userk] TEXT COLLATE NOCASE NOT NULL,
    [formname] TEXT COLLATE NOCASE NOT NULL,
    [height] INTEGER,
    [width] INTEGER,
    [maximised] TEXT COLLATE NOCASE,
    [sortcols] TEXT COLLATE NOCASE,
    [sortorders] TEXT COLLATE NOCASE,
    [widths] TEXT COLLATE NOCASE,
    PRIMARY KEY ([userk], [formname])
);

-- Member record ---------------------------------------------------------------------------

CREATE TABLE [Members] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [Membership Number] TEXT COLLATE NOCASE,
    [Given Names] TEXT COLLATE NOCASE,
    [Surname] TEXT COLLATE NOCASE,
    [Other Names] TEXT COLLATE NOCASE,
    [DOB] REAL,
    [Family] TEXT COLLATE NOCASE,
    [active] INTEGER NOT NULL DEFAULT 1,
    [Picture] BLOB,
    [last photo] REAL,
    [Sex] TEXT COLLATE NOCASE,
    [enrolment date] REAL,
    [studenttype] TEXT COLLATE NOCASE,
    [found out thru] TEXT COLLATE NOCASE,
    [Salutation] TEXT COLLATE NOCASE,
    [Marital Status] INTEGER,
    [Occupation] TEXT COLLATE NOCASE,
    [Nationality] TEXT COLLATE NOCASE,
    [enrolment dojang] TEXT COLLATE NOCASE,
    [dojang] TEXT COLLATE NOCASE,
    [Passport Issued] REAL,
    [fees] TEXT COLLATE NOCASE,
    [introclass1] TEXT COLLATE NOCASE,
    [introclass2] TEXT COLLATE NOCASE,
    [introdate1] REAL,
    [introdate2] REAL,
    [Street Address] TEXT COLLATE NOCASE,
    [Suburb] TEXT COLLATE NOCASE,
    [State] TEXT COLLATE NOCASE,
    [Country] TEXT COLLATE NOCASE,
    [Postcode] TEXT COLLATE NOCASE,
    [Home Phone] TEXT COLLATE NOCASE,
    [Business Phone] TEXT COLLATE NOCASE,
    [Mobile Phone] TEXT COLLATE NOCASE,
    [Email] TEXT COLLATE NOCASE,
    [CallSched2] REAL,
    [CallSched4] REAL,
    [CallSched6] REAL,
    [Callmade2] REAL,
    [Callmade4] REAL,
    [Callmade6] REAL,
    [Medical Conditions] TEXT COLLATE NOCASE,
    [Previous Martial Arts] TEXT COLLATE NOCASE,
    [Notes] TEXT COLLATE NOCASE,
    [canlogin] INTEGER NOT NULL DEFAULT 0,
    [username] TEXT COLLATE NOCASE,
    [password] TEXT COLLATE NOCASE,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [updated] REAL
);
CREATE UNIQUE INDEX [Members_k] ON [Members] ([k]);
CREATE INDEX [Members_dojang] ON [Members] ([dojang], [active]);
-- A location's members in key order, as the member lists read them, without a sort.
CREATE INDEX [Members_dojang_k] ON [Members] ([dojang], [k]);
CREATE INDEX [Members_Family] ON [Members] ([Family]);
-- The values in use that the windows offer, read without reading every member.
CREATE INDEX [Members_studenttype] ON [Members] ([studenttype]);
CREATE INDEX [Members_found_out_thru] ON [Members] ([found out thru]);
CREATE INDEX [Members_country] ON [Members] ([Country]);
CREATE INDEX [Members_salutation] ON [Members] ([Salutation]);
CREATE INDEX [Members_occupation] ON [Members] ([Occupation]);
CREATE INDEX [Members_nationality] ON [Members] ([Nationality]);
CREATE INDEX [Members_Membership Number] ON [Members] ([Membership Number]);
CREATE INDEX [Members_username] ON [Members] ([username]);
CREATE INDEX [Members_names] ON [Members] ([Given Names], [Surname]);

CREATE TABLE [family] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [fname] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [family_k] ON [family] ([k]);
CREATE INDEX [family_fname] ON [family] ([fname]);

CREATE TABLE [compresults] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [when] REAL,
    [competition] TEXT COLLATE NOCASE,
    [division] TEXT COLLATE NOCASE,
    [result] TEXT COLLATE NOCASE,
    [points] REAL,
    [deleted] REAL,
    [comprego] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [compresults_k] ON [compresults] ([k]);
CREATE INDEX [compresults_memberk] ON [compresults] ([memberk], [deleted]);

CREATE TABLE [datamand] (
    [field] TEXT COLLATE NOCASE,
    [fieldk] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [datamand_field] ON [datamand] ([field], IFNULL([fieldk], ''));

CREATE TABLE [datareq] (
    [student] TEXT COLLATE NOCASE,
    [field] TEXT COLLATE NOCASE,
    [fieldk] TEXT COLLATE NOCASE,
    [src] INTEGER
);
CREATE UNIQUE INDEX [datareq_row] ON [datareq] ([student], [field], IFNULL([fieldk], ''), [src]);
CREATE INDEX [datareq_field] ON [datareq] ([field], [src]);
CREATE INDEX [datareq_fieldk] ON [datareq] ([fieldk], [src]);

CREATE TABLE [meta-field] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [metak] TEXT COLLATE NOCASE,
    [type] INTEGER,
    [name] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [meta-field_metak] ON [meta-field] ([metak]);

CREATE TABLE [meta-data] (
    [memberk] TEXT COLLATE NOCASE,
    [metak] TEXT COLLATE NOCASE,
    [value] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [meta-data_live] ON [meta-data] ([memberk], [metak]) WHERE [deleted] IS NULL;
CREATE INDEX [meta-data_metak] ON [meta-data] ([metak], [deleted]);

CREATE TABLE [member sizes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [sizegroup] TEXT COLLATE NOCASE,
    [sizek] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [member sizes_k] ON [member sizes] ([k]);
CREATE UNIQUE INDEX [member sizes_live] ON [member sizes] ([memberk], [sizegroup])
    WHERE [deleted] IS NULL;

-- Payments and ledger ---------------------------------------------------------------------

CREATE TABLE [order] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [membership number] TEXT COLLATE NOCASE,
    [order date] REAL,
    [ordered from] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [order_k] ON [order] ([k]);
CREATE INDEX [order_member] ON [order] ([membership number], [order date]);
CREATE INDEX [order_date] ON [order] ([order date]);
-- The member money sums read these alone, without the rows.
CREATE INDEX [order_member_k] ON [order] ([membership number], [k]);

CREATE TABLE [order items] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [order] TEXT COLLATE NOCASE,
    [item type] TEXT COLLATE NOCASE,
    [cost] REAL,
    [buy] REAL,
    [supply date] REAL,
    [linkk] TEXT COLLATE NOCASE,
    [startdate] REAL,
    [enddate] REAL,
    [classk] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [taxdetail] TEXT COLLATE NOCASE,
    [suppliercode] TEXT COLLATE NOCASE,
    [locationk] TEXT COLLATE NOCASE,
    [supply to] TEXT COLLATE NOCASE,
    [cancelled] REAL
);
CREATE UNIQUE INDEX [order items_k] ON [order items] ([k]);
-- A member's items of one fee, found from the member's orders.
CREATE INDEX [order items_order_fee] ON [order items] ([order], [item type]);
CREATE INDEX [order items_stock] ON [order items] ([item type], [supply date], [cancelled]);
CREATE INDEX [order items_location] ON [order items] ([locationk], [suppliercode]);
CREATE INDEX [order items_period] ON [order items] ([item type], [startdate], [enddate], [classk]);
CREATE INDEX [order items_linkk] ON [order items] ([linkk]);
CREATE INDEX [order items_order_money]
    ON [order items] ([order], [cancelled], [supply date], [buy], [k]);

CREATE TABLE [payments] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [membership number] TEXT COLLATE NOCASE,
    [amount] REAL,
    [notes] TEXT COLLATE NOCASE,
    [stamp] REAL,
    [accountk] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [payments_k] ON [payments] ([k]);
CREATE INDEX [payments_member] ON [payments] ([membership number], [stamp]);
CREATE INDEX [payments_stamp] ON [payments] ([stamp]);
CREATE INDEX [payments_member_money] ON [payments] ([membership number], [accountk], [k], [amount]);
CREATE INDEX [payments_k_account] ON [payments] ([k], [accountk]);

CREATE TABLE [payment link] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [payment] TEXT COLLATE NOCASE,
    [order] TEXT COLLATE NOCASE,
    [amount] REAL,
    [refunded] REAL
);
CREATE UNIQUE INDEX [payment link_k] ON [payment link] ([k]);
CREATE INDEX [payment link_payment] ON [payment link] ([payment]);
CREATE INDEX [payment link_order] ON [payment link] ([order]);
CREATE INDEX [payment link_order_money]
    ON [payment link] ([order], [refunded], [payment], [amount]);
CREATE INDEX [payment link_payment_money] ON [payment link] ([payment], [refunded], [amount]);

CREATE TABLE [ledger] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [srctype] INTEGER,
    [src] TEXT COLLATE NOCASE,
    [account] TEXT COLLATE NOCASE,
    [stamp] REAL,
    [description] TEXT COLLATE NOCASE,
    [amt] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [ledger_k] ON [ledger] ([k]);
CREATE INDEX [ledger_account] ON [ledger] ([account], [stamp]);
CREATE INDEX [ledger_src] ON [ledger] ([src], [srctype]);
CREATE INDEX [ledger_stamp] ON [ledger] ([stamp]);

CREATE TABLE [accounts] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [display] INTEGER NOT NULL DEFAULT 0,
    [acctype] INTEGER,
    [system] INTEGER,
    [deleted] REAL,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5)
);
CREATE UNIQUE INDEX [accounts_k] ON [accounts] ([k]);
CREATE UNIQUE INDEX [accounts_system] ON [accounts] ([system]) WHERE [system] IS NOT NULL;
CREATE INDEX [accounts_acctype] ON [accounts] ([acctype]);

-- Fees and billing definitions ------------------------------------------------------------

CREATE TABLE [Contract Type] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [contracttypek] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [duration] TEXT COLLATE NOCASE,
    [startfrom] TEXT COLLATE NOCASE,
    [warnbeforeend] INTEGER,
    [rollover] INTEGER NOT NULL DEFAULT 0,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Contract Type_contracttypek] ON [Contract Type] ([contracttypek]);
CREATE INDEX [Contract Type_description] ON [Contract Type] ([deleted], [description]);

CREATE TABLE [contract type bill options] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [billoptionk] TEXT COLLATE NOCASE,
    [contracttypek] TEXT COLLATE NOCASE,
    [itemk] TEXT COLLATE NOCASE,
    [price] REAL,
    [downpayment] REAL,
    [bynuminstallments] INTEGER NOT NULL DEFAULT 0,
    [installments] INTEGER,
    [perinstallment] REAL,
    [paymentstartfrom] TEXT COLLATE NOCASE,
    [paymentday] TEXT COLLATE NOCASE,
    [dateLock] REAL,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [contract type bill options_billoptionk]
    ON [contract type bill options] ([billoptionk]);
CREATE INDEX [contract type bill options_type]
    ON [contract type bill options] ([contracttypek], [deleted]);

CREATE TABLE [Fee Groups] (
    [DB] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [type] INTEGER DEFAULT 1,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Fee Groups_k] ON [Fee Groups] ([k]);
CREATE INDEX [Fee Groups_type] ON [Fee Groups] ([type], [deleted]);

CREATE TABLE [Fee Group Link] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [linkk] TEXT COLLATE NOCASE,
    [groupk] TEXT COLLATE NOCASE,
    [itemk] TEXT COLLATE NOCASE,
    [price] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Fee Group Link_linkk] ON [Fee Group Link] ([linkk]);
CREATE INDEX [Fee Group Link_groupk] ON [Fee Group Link] ([groupk], [deleted]);
CREATE INDEX [Fee Group Link_itemk] ON [Fee Group Link] ([itemk]);

CREATE TABLE [Fee Discounts] (
    [DB] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [feek] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Fee Discounts_k] ON [Fee Discounts] ([k]);
-- A fee is priced by one live schedule at most.
CREATE UNIQUE INDEX [Fee Discounts_live_feek] ON [Fee Discounts] ([feek])
    WHERE [deleted] IS NULL AND [feek] IS NOT NULL;

CREATE TABLE [Discount Rows] (
    [DB] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [FeeDiscount] TEXT COLLATE NOCASE,
    [member number] INTEGER,
    [subtract] REAL,
    [minimum] REAL,
    [maximum] REAL,
    [family maximum] REAL,
    [charge] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Discount Rows_k] ON [Discount Rows] ([k]);
CREATE INDEX [Discount Rows_FeeDiscount]
    ON [Discount Rows] ([FeeDiscount], [deleted], [member number]);

-- Contracts -------------------------------------------------------------------------------

CREATE TABLE [Contract Config] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [contractconfigk] TEXT COLLATE NOCASE,
    [contracttypek] TEXT COLLATE NOCASE,
    [Description] TEXT COLLATE NOCASE,
    [billtok] TEXT COLLATE NOCASE,
    [effectivefrom] REAL,
    [effectiveto] REAL,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [deleted] REAL
);
CREATE UNIQUE INDEX [Contract Config_contractconfigk] ON [Contract Config] ([contractconfigk]);
CREATE INDEX [Contract Config_contracttypek] ON [Contract Config] ([contracttypek]);
CREATE INDEX [Contract Config_billtok] ON [Contract Config] ([billtok]);

CREATE TABLE [Contract Config Members] (
    [contractconfigk] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Contract Config Members_live]
    ON [Contract Config Members] ([contractconfigk], [memberk]) WHERE [deleted] IS NULL;
CREATE INDEX [Contract Config Members_memberk] ON [Contract Config Members] ([memberk], [deleted]);

CREATE TABLE [Contract] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [billtok] TEXT COLLATE NOCASE,
    [contractconfigk] TEXT COLLATE NOCASE,
    [contractconfigdesc] TEXT COLLATE NOCASE,
    [contracttypek] TEXT COLLATE NOCASE,
    [contracttypedesc] TEXT COLLATE NOCASE,
    [billitemk] TEXT COLLATE NOCASE,
    [price] REAL,
    [startdate] REAL,
    [enddate] REAL,
    [active] INTEGER NOT NULL DEFAULT 0,
    [downpayment] REAL,
    [StartFrom] TEXT COLLATE NOCASE,
    [bynuminstallments] INTEGER NOT NULL DEFAULT 0,
    [installments] INTEGER,
    [perinstallment] REAL,
    [paymentstartfrom] TEXT COLLATE NOCASE,
    [paymentday] TEXT COLLATE NOCASE,
    [warnbeforeend] INTEGER,
    [rollover] INTEGER NOT NULL DEFAULT 0,
    [datelock] REAL,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [deleted] REAL
);
CREATE UNIQUE INDEX [Contract_k] ON [Contract] ([k]);
CREATE INDEX [Contract_contractconfigk] ON [Contract] ([contractconfigk], [deleted]);
CREATE INDEX [Contract_billtok] ON [Contract] ([billtok]);

CREATE TABLE [Contract Members] (
    [contractk] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Contract Members_row] ON [Contract Members] ([contractk], [memberk]);
CREATE INDEX [Contract Members_memberk] ON [Contract Members] ([memberk]);

CREATE TABLE [Contract Coverage] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [coveragek] TEXT COLLATE NOCASE,
    [contractk] TEXT COLLATE NOCASE,
    [StartDate] REAL,
    [EndDate] REAL,
    CHECK ([StartDate] <= [EndDate])
);
CREATE UNIQUE INDEX [Contract Coverage_coveragek] ON [Contract Coverage] ([coveragek]);
CREATE INDEX [Contract Coverage_contractk]
    ON [Contract Coverage] ([contractk], [StartDate], [EndDate]);
-- The coverage that ends from today on, for the contracts nearing their end.
CREATE INDEX [Contract Coverage_end] ON [Contract Coverage] ([EndDate]);

CREATE TABLE [contract schedule] (
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [contractk] TEXT COLLATE NOCASE,
    [ChargeOn] REAL,
    [Description] TEXT COLLATE NOCASE,
    [recordAs] TEXT COLLATE NOCASE,
    [Amount] REAL,
    [Charged] REAL
);
CREATE INDEX [contract schedule_contractk] ON [contract schedule] ([contractk], [ChargeOn]);
CREATE INDEX [contract schedule_due] ON [contract schedule] ([Charged], [ChargeOn]);

-- Class schedule --------------------------------------------------------------------------

CREATE TABLE [ClassTimes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [class] TEXT COLLATE NOCASE,
    [roomk] TEXT COLLATE NOCASE,
    [day] INTEGER,
    [start time] INTEGER,
    [duration] INTEGER,
    [started] REAL,
    [cancelled] REAL,
    [recurtype] INTEGER,
    [recurfreq] INTEGER,
    [holidays] INTEGER NOT NULL DEFAULT 0,
    [points] REAL,
    [extrafee] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [ClassTimes_k] ON [ClassTimes] ([k]);
CREATE INDEX [ClassTimes_class] ON [ClassTimes] ([class], [deleted], [started]);
CREATE INDEX [ClassTimes_roomk] ON [ClassTimes] ([roomk]);

CREATE TABLE [Classes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [dojang] TEXT COLLATE NOCASE,
    [art] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [color] INTEGER,
    [active] INTEGER NOT NULL DEFAULT 0,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Classes_k] ON [Classes] ([k]);
CREATE INDEX [Classes_dojang] ON [Classes] ([dojang], [art]);

CREATE TABLE [Rooms] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [dojang] TEXT COLLATE NOCASE,
    [room] TEXT COLLATE NOCASE,
    [color] INTEGER,
    [rent] REAL,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Rooms_k] ON [Rooms] ([k]);
CREATE INDEX [Rooms_dojang] ON [Rooms] ([dojang]);

CREATE TABLE [Cancelled Classes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [classtime] TEXT COLLATE NOCASE,
    [when] REAL,
    [reason] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Cancelled Classes_k] ON [Cancelled Classes] ([k]);
CREATE INDEX [Cancelled Classes_classtime] ON [Cancelled Classes] ([classtime], [when]);
CREATE INDEX [Cancelled Classes_when] ON [Cancelled Classes] ([when]);

CREATE TABLE [inputsforclasses] (
    [classk] TEXT COLLATE NOCASE,
    [inputk] TEXT COLLATE NOCASE,
    [use] INTEGER NOT NULL DEFAULT 0,
    [minutesbeforestart] INTEGER,
    [minutes] INTEGER,
    [deleted] REAL
);
CREATE UNIQUE INDEX [inputsforclasses_live] ON [inputsforclasses] ([classk], [inputk])
    WHERE [deleted] IS NULL;
CREATE INDEX [inputsforclasses_inputk] ON [inputsforclasses] ([inputk], [use]);

CREATE TABLE [ClassReportSched] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [classtimek] TEXT COLLATE NOCASE,
    [reportk] TEXT COLLATE NOCASE,
    [minutesbefore] INTEGER,
    [active] INTEGER NOT NULL DEFAULT 0,
    [printoptions] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [ClassReportSched_k] ON [ClassReportSched] ([k]);
CREATE INDEX [ClassReportSched_classtimek] ON [ClassReportSched] ([classtimek], [deleted]);

CREATE TABLE [tagdays] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [when] REAL,
    [name] TEXT COLLATE NOCASE,
    [type] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [tagdays_k] ON [tagdays] ([k]);
CREATE INDEX [tagdays_when] ON [tagdays] ([when], [deleted]);

CREATE TABLE [tagtypes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [color] INTEGER,
    [deleted] REAL
);
CREATE UNIQUE INDEX [tagtypes_k] ON [tagtypes] ([k]);

CREATE TABLE [views] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [type] INTEGER,
    [memberk] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [spec] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [views_k] ON [views] ([k]);
CREATE INDEX [views_memberk] ON [views] ([memberk], [type], [deleted]);

-- Attendance tracking ---------------------------------------------------------------------

CREATE TABLE [Attendance] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [member] TEXT COLLATE NOCASE,
    [class] TEXT COLLATE NOCASE,
    [when] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Attendance_k] ON [Attendance] ([k]);
CREATE UNIQUE INDEX [Attendance_lesson] ON [Attendance] ([member], [when], [class]);
CREATE INDEX [Attendance_class] ON [Attendance] ([class], [when]);
CREATE INDEX [Attendance_when] ON [Attendance] ([when]);

CREATE TABLE [days out of contract] (
    [contractconfigk] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [classtimek] TEXT COLLATE NOCASE,
    [training date] REAL
);
CREATE INDEX [days out of contract_row]
    ON [days out of contract] ([contractconfigk], [memberk], [training date], [classtimek]);
CREATE INDEX [days out of contract_memberk] ON [days out of contract] ([memberk], [training date]);

CREATE TABLE [student art] (
    [memberk] TEXT COLLATE NOCASE,
    [artk] TEXT COLLATE NOCASE,
    [ratingk] TEXT COLLATE NOCASE,
    [shouldpromote] INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX [student art_row] ON [student art] ([memberk], [artk]);
CREATE INDEX [student art_artk] ON [student art] ([artk]);

CREATE TABLE [attendprint] (
    [k] TEXT COLLATE NOCASE,
    [level] TEXT COLLATE NOCASE,
    [class] TEXT COLLATE NOCASE,
    [date] REAL,
    [attend] TEXT COLLATE NOCASE
);
CREATE INDEX [attendprint_k] ON [attendprint] ([k], [date]);

-- Scan devices and check-in ---------------------------------------------------------------

CREATE TABLE [scanned] (
    [k] TEXT COLLATE NOCASE,
    [target] TEXT COLLATE NOCASE,
    [theType] TEXT COLLATE NOCASE,
    [s] TEXT COLLATE NOCASE,
    [HASH] TEXT COLLATE NOCASE,
    [stamp] REAL,
    [refused] TEXT COLLATE NOCASE
);
CREATE INDEX [scanned_stamp] ON [scanned] ([stamp]);

CREATE TABLE [classReportHistory] (
    [schedk] TEXT COLLATE NOCASE,
    [classtimek] TEXT COLLATE NOCASE,
    [when] REAL
);
CREATE INDEX [classReportHistory_schedk] ON [classReportHistory] ([schedk], [when]);

CREATE TABLE [other id] (
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [db] TEXT COLLATE NOCASE,
    [member] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [data] TEXT COLLATE NOCASE,
    [deleted] REAL,
    [oledata] BLOB,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5)
);
CREATE UNIQUE INDEX [other id_k] ON [other id] ([k]);
CREATE INDEX [other id_member] ON [other id] ([member], [deleted]);
CREATE INDEX [other id_data] ON [other id] ([data]);

CREATE TABLE [item barcodes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [item] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [data] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [item barcodes_k] ON [item barcodes] ([k]);
CREATE INDEX [item barcodes_item] ON [item barcodes] ([item], [deleted]);
CREATE INDEX [item barcodes_data] ON [item barcodes] ([data]);

-- Gradings and arts -----------------------------------------------------------------------

CREATE TABLE [grading calendar] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [Description] TEXT COLLATE NOCASE,
    [Venue] TEXT COLLATE NOCASE,
    [date and time] REAL,
    [duration] INTEGER,
    [cancelled] REAL,
    [updated] REAL
);
CREATE UNIQUE INDEX [grading calendar_k] ON [grading calendar] ([k]);
CREATE INDEX [grading calendar_date] ON [grading calendar] ([date and time], [cancelled]);

CREATE TABLE [grading requirements] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [type] TEXT COLLATE NOCASE,
    [value] TEXT COLLATE NOCASE,
    [order] INTEGER,
    [grading] TEXT COLLATE NOCASE,
    [width] INTEGER,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [grading requirements_k] ON [grading requirements] ([k]);
CREATE INDEX [grading requirements_grading]
    ON [grading requirements] ([grading], [deleted], [order]);

CREATE TABLE [grading submissions] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [grading] TEXT COLLATE NOCASE,
    [student] TEXT COLLATE NOCASE,
    [item] TEXT COLLATE NOCASE,
    [value] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [grading submissions_k] ON [grading submissions] ([k]);
CREATE UNIQUE INDEX [grading submissions_live]
    ON [grading submissions] ([grading], [student], [item]) WHERE [deleted] IS NULL;

CREATE TABLE [gradings] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [membership number] TEXT COLLATE NOCASE,
    [artk] TEXT COLLATE NOCASE,
    [grading] TEXT COLLATE NOCASE,
    [when] REAL,
    [result] TEXT COLLATE NOCASE,
    [dojang applied] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [gradings_k] ON [gradings] ([k]);
CREATE INDEX [gradings_member] ON [gradings] ([membership number], [artk], [deleted]);
CREATE INDEX [gradings_grading] ON [gradings] ([grading], [deleted]);
CREATE INDEX [gradings_result] ON [gradings] ([result]);
CREATE INDEX [gradings_member_result]
    ON [gradings] ([membership number], [artk], [deleted], [result], [when]);

CREATE TABLE [art] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [ratingdays] INTEGER,
    [icon] TEXT COLLATE NOCASE,
    [logo] BLOB,
    [display] INTEGER NOT NULL DEFAULT 0,
    [deleted] REAL
);
CREATE UNIQUE INDEX [art_k] ON [art] ([k]);
CREATE INDEX [art_name] ON [art] ([name]);

CREATE TABLE [belts] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [art] TEXT COLLATE NOCASE,
    [level] INTEGER,
    [description] TEXT COLLATE NOCASE,
    [points] REAL,
    [time] INTEGER,
    [age] INTEGER,
    [maxage] INTEGER,
    [package] TEXT COLLATE NOCASE,
    [colour] INTEGER,
    [icon] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [belts_k] ON [belts] ([k]);
CREATE INDEX [belts_art] ON [belts] ([art], [level]);

CREATE TABLE [ratings] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [artk] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [points] INTEGER,
    [font] INTEGER,
    [call] INTEGER NOT NULL DEFAULT 0,
    [deleted] REAL
);
CREATE UNIQUE INDEX [ratings_k] ON [ratings] ([k]);
CREATE INDEX [ratings_artk] ON [ratings] ([artk], [deleted], [points]);

-- Stock items -----------------------------------------------------------------------------

CREATE TABLE [item types] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [parent] INTEGER,
    [icon] BLOB,
    [incTax] INTEGER NOT NULL DEFAULT 0,
    [taxgroup] TEXT COLLATE NOCASE,
    [family] TEXT COLLATE NOCASE,
    [sizegroup] TEXT COLLATE NOCASE,
    [size] TEXT COLLATE NOCASE,
    [default buy] REAL,
    [default sell] REAL,
    [reorderlevel] INTEGER,
    [minimumreorder] INTEGER,
    [isstock] INTEGER NOT NULL DEFAULT 1,
    [frequency] INTEGER,
    [deleted] REAL
);
CREATE UNIQUE INDEX [item types_k] ON [item types] ([k]);
CREATE INDEX [item types_family] ON [item types] ([family], [deleted]);
CREATE INDEX [item types_parent] ON [item types] ([parent], [name]);
CREATE INDEX [item types_frequency] ON [item types] ([frequency]);
CREATE INDEX [item types_isstock] ON [item types] ([isstock], [deleted], [name]);

CREATE TABLE [item categories] (
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [name] TEXT COLLATE NOCASE
);

CREATE TABLE [sizegroups] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [Description] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [sizegroups_k] ON [sizegroups] ([k]);

CREATE TABLE [sizes] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [sizegroup] TEXT COLLATE NOCASE NOT NULL CHECK ([sizegroup] <> ''),
    [size] TEXT COLLATE NOCASE,
    [listorder] INTEGER,
    [deleted] REAL
);
CREATE UNIQUE INDEX [sizes_k] ON [sizes] ([k]);
CREATE INDEX [sizes_sizegroup] ON [sizes] ([sizegroup], [deleted], [listorder]);

-- Suppliers and purchase orders -----------------------------------------------------------

CREATE TABLE [purch order] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [ordered from] TEXT COLLATE NOCASE,
    [membership number] TEXT COLLATE NOCASE,
    [PO] TEXT COLLATE NOCASE,
    [order date] REAL,
    [closed] INTEGER NOT NULL DEFAULT 0,
    [locationk] TEXT COLLATE NOCASE,
    [delivery] TEXT COLLATE NOCASE,
    [notes] TEXT COLLATE NOCASE,
    [comment] TEXT COLLATE NOCASE,
    [shipping] REAL,
    [created] REAL DEFAULT (julianday('now', 'localtime') - 2415018.5),
    [Cancelled] REAL
);
CREATE UNIQUE INDEX [purch order_k] ON [purch order] ([k]);
CREATE INDEX [purch order_supplier] ON [purch order] ([ordered from], [closed], [order date]);
CREATE INDEX [purch order_member] ON [purch order] ([membership number], [created]);
CREATE INDEX [purch order_state] ON [purch order] ([k], [closed], [order date]);

CREATE TABLE [PO - Items] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [order] TEXT COLLATE NOCASE,
    [item type] TEXT COLLATE NOCASE,
    [description] TEXT COLLATE NOCASE,
    [count] INTEGER,
    [buy] REAL,
    [supply date] REAL,
    [cancelled] REAL,
    [suppliercode] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [PO - Items_k] ON [PO - Items] ([k]);
CREATE INDEX [PO - Items_order] ON [PO - Items] ([order], [supply date]);
CREATE INDEX [PO - Items_item_count]
    ON [PO - Items] ([item type], [supply date], [cancelled], [order], [count]);
CREATE INDEX [PO - Items_order_item] ON [PO - Items] ([order], [item type], [supply date]);

CREATE TABLE [External Suppliers] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [phone] TEXT COLLATE NOCASE,
    [fax] TEXT COLLATE NOCASE,
    [mobile] TEXT COLLATE NOCASE,
    [email] TEXT COLLATE NOCASE,
    [street address] TEXT COLLATE NOCASE,
    [suburb] TEXT COLLATE NOCASE,
    [state] TEXT COLLATE NOCASE,
    [country] TEXT COLLATE NOCASE,
    [postcode] TEXT COLLATE NOCASE,
    [active] INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX [External Suppliers_k] ON [External Suppliers] ([k]);
CREATE INDEX [External Suppliers_name] ON [External Suppliers] ([name]);

CREATE TABLE [External Supplier Items] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [supplier] TEXT COLLATE NOCASE,
    [item] TEXT COLLATE NOCASE,
    [buy] REAL,
    [supplier code] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [External Supplier Items_k] ON [External Supplier Items] ([k]);
CREATE UNIQUE INDEX [External Supplier Items_live] ON [External Supplier Items] ([supplier], [item])
    WHERE [deleted] IS NULL;
CREATE INDEX [External Supplier Items_item] ON [External Supplier Items] ([item], [deleted]);

CREATE TABLE [stock locations] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [Shipping] TEXT COLLATE NOCASE,
    [deleted] REAL
);
CREATE UNIQUE INDEX [stock locations_k] ON [stock locations] ([k]);

-- Reports and mail merge ------------------------------------------------------------------

CREATE TABLE [reports] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [file] TEXT COLLATE NOCASE,
    [prompt] INTEGER NOT NULL DEFAULT 0,
    [email] TEXT COLLATE NOCASE,
    [parent] TEXT COLLATE NOCASE,
    [imported] INTEGER NOT NULL DEFAULT 0,
    [reportfile] BLOB,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [reports_k] ON [reports] ([k]);
CREATE INDEX [reports_parent] ON [reports] ([parent], [deleted]);

CREATE TABLE [reporttables] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [reportk] TEXT COLLATE NOCASE,
    [tablename] TEXT COLLATE NOCASE,
    [sql] TEXT COLLATE NOCASE,
    [querydef] BLOB,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [reporttables_k] ON [reporttables] ([k]);
CREATE INDEX [reporttables_reportk] ON [reporttables] ([reportk], [deleted]);

CREATE TABLE [reportfolders] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [parent] TEXT COLLATE NOCASE,
    [updated] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [reportfolders_k] ON [reportfolders] ([k]);
CREATE INDEX [reportfolders_parent] ON [reportfolders] ([parent], [deleted]);

CREATE TABLE [reportwindows] (
    [k] TEXT COLLATE NOCASE NOT NULL,
    [appliesto] TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY ([k], [appliesto])
);
CREATE INDEX [reportwindows_appliesto] ON [reportwindows] ([appliesto]);

CREATE TABLE [printersettings] (
    [reportk] TEXT COLLATE NOCASE NOT NULL,
    [hostname] TEXT COLLATE NOCASE NOT NULL,
    [userk] TEXT COLLATE NOCASE NOT NULL,
    [drivername] TEXT COLLATE NOCASE,
    [devicename] TEXT COLLATE NOCASE,
    [port] TEXT COLLATE NOCASE,
    [orientation] INTEGER,
    [size] INTEGER,
    [source] INTEGER,
    [duplex] INTEGER,
    PRIMARY KEY ([reportk], [hostname], [userk])
);

-- Options, locations, updates and to-do ---------------------------------------------------

CREATE TABLE [inputdevices] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [enabled] INTEGER NOT NULL DEFAULT 0,
    [tcpserver] TEXT COLLATE NOCASE,
    [tcpport] INTEGER,
    [port] INTEGER,
    [speed] TEXT COLLATE NOCASE,
    [params] TEXT COLLATE NOCASE,
    [cashdraw] INTEGER NOT NULL DEFAULT 0,
    [deleted] REAL
);
CREATE UNIQUE INDEX [inputdevices_k] ON [inputdevices] ([k]);
CREATE INDEX [inputdevices_enabled] ON [inputdevices] ([enabled], [deleted]);

CREATE TABLE [taxlocation] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [deleted] REAL,
    [updated] REAL
);
CREATE UNIQUE INDEX [taxlocation_k] ON [taxlocation] ([k]);

CREATE TABLE [taxgroup] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [deleted] REAL,
    [updated] REAL
);
CREATE UNIQUE INDEX [taxgroup_k] ON [taxgroup] ([k]);

CREATE TABLE [taxrate] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [name] TEXT COLLATE NOCASE,
    [rate] REAL,
    [taxgroupk] TEXT COLLATE NOCASE,
    [taxlocationk] TEXT COLLATE NOCASE,
    [accountk] TEXT COLLATE NOCASE,
    [deleted] REAL,
    [updated] REAL
);
CREATE UNIQUE INDEX [taxrate_k] ON [taxrate] ([k]);
CREATE INDEX [taxrate_location] ON [taxrate] ([taxlocationk], [taxgroupk], [deleted]);

CREATE TABLE [dojangs] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [Dojang] TEXT COLLATE NOCASE,
    [Venue] TEXT COLLATE NOCASE,
    [Street Address] TEXT COLLATE NOCASE,
    [suburb] TEXT COLLATE NOCASE,
    [state] TEXT COLLATE NOCASE,
    [country] TEXT COLLATE NOCASE,
    [postcode] TEXT COLLATE NOCASE,
    [phone] TEXT COLLATE NOCASE,
    [fax] TEXT COLLATE NOCASE,
    [instructor] TEXT COLLATE NOCASE,
    [active] INTEGER NOT NULL DEFAULT 0,
    [Payment Address] TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX [dojangs_k] ON [dojangs] ([k]);
CREATE INDEX [dojangs_Dojang] ON [dojangs] ([Dojang]);

CREATE TABLE [Instructor Display] (
    [instructor] TEXT COLLATE NOCASE NOT NULL,
    [dojang] TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY ([instructor], [dojang])
);
CREATE INDEX [Instructor Display_dojang] ON [Instructor Display] ([dojang]);

CREATE TABLE [pictures] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [title] TEXT COLLATE NOCASE,
    [pic] BLOB,
    [deleted] REAL
);
CREATE UNIQUE INDEX [pictures_k] ON [pictures] ([k]);

CREATE TABLE [TOTD] (
    [k] INTEGER PRIMARY KEY,
    [text] TEXT COLLATE NOCASE
);

CREATE TABLE [todo] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [due] REAL,
    [subject] TEXT COLLATE NOCASE,
    [notes] TEXT COLLATE NOCASE,
    [icon] INTEGER,
    [completed] REAL,
    [deleted] REAL
);
CREATE UNIQUE INDEX [todo_k] ON [todo] ([k]);
CREATE INDEX [todo_open] ON [todo] ([deleted], [completed], [due]);

-- Value lists of the report query model, and the legacy lesson packages --------------------

CREATE TABLE [daynames] (
    [id] INTEGER PRIMARY KEY,
    [dayname] TEXT COLLATE NOCASE
);

CREATE TABLE [meta-types] (
    [id] INTEGER PRIMARY KEY,
    [description] TEXT COLLATE NOCASE
);

CREATE TABLE [Student Agreement] (
    [db] TEXT COLLATE NOCASE,
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT COLLATE NOCASE,
    [memberk] TEXT COLLATE NOCASE,
    [startdate] REAL,
    [enddate] REAL,
    [Active] INTEGER NOT NULL DEFAULT 0,
    [deleted] REAL
);
CREATE UNIQUE INDEX [Student Agreement_k] ON [Student Agreement] ([k]);
CREATE INDEX [Student Agreement_memberk] ON [Student Agreement] ([memberk], [deleted]);
