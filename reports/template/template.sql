-- The template database: every output database (report packages, data exports, the design
-- database of a report, the merge database) starts as a byte copy of the file made from this
-- script. The tables copied into an output database are made there by the copy itself.
PRAGMA page_size = 4096;
PRAGMA journal_mode = DELETE;
CREATE TABLE [info] (
    [name] TEXT,
    [value] TEXT
);
CREATE TABLE [binary] (
    [id] TEXT,
    [data] BLOB
);
