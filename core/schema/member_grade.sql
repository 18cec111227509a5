-- Each member's current grade, stored: the rows of [zz_member_grade] for members with a key,
-- so that the member lists read them rather than grading every member at each fill. The
-- triggers below write a member's rows again, from that view, whenever a grading of theirs or
-- a belt one of their gradings names is written: the members of the old and of the new values
-- alike.

CREATE TABLE [member grade] (
    [k] TEXT COLLATE NOCASE NOT NULL,
    [MaxOfResult] TEXT COLLATE NOCASE,
    [Level] INTEGER,
    [artk] TEXT COLLATE NOCASE,
    PRIMARY KEY ([k], [artk])
);

CREATE TRIGGER [member grade_gradings_insert] AFTER INSERT ON [gradings]
BEGIN
    DELETE FROM [member grade] WHERE [k] = NEW.[membership number];
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] = NEW.[membership number];
END;

CREATE TRIGGER [member grade_gradings_update]
AFTER UPDATE OF [membership number], [artk], [result], [deleted] ON [gradings]
BEGIN
    DELETE FROM [member grade] WHERE [k] IN (OLD.[membership number], NEW.[membership number]);
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] IN (OLD.[membership number], NEW.[membership number]);
END;

CREATE TRIGGER [member grade_gradings_delete] AFTER DELETE ON [gradings]
BEGIN
    DELETE FROM [member grade] WHERE [k] = OLD.[membership number];
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] = OLD.[membership number];
END;

CREATE TRIGGER [member grade_belts_insert] AFTER INSERT ON [belts]
BEGIN
    DELETE FROM [member grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g WHERE g.[result] = NEW.[k]);
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g WHERE g.[result] = NEW.[k]);
END;

CREATE TRIGGER [member grade_belts_update] AFTER UPDATE OF [k], [level] ON [belts]
BEGIN
    DELETE FROM [member grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g
                  WHERE g.[result] IN (OLD.[k], NEW.[k]));
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g
                  WHERE g.[result] IN (OLD.[k], NEW.[k]));
END;

CREATE TRIGGER [member grade_belts_delete] AFTER DELETE ON [belts]
BEGIN
    DELETE FROM [member grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g WHERE g.[result] = OLD.[k]);
    INSERT OR REPLACE INTO [member grade] SELECT * FROM [zz_member_grade]
    WHERE [k] IN (SELECT g.[membership number] FROM [gradings] g WHERE g.[result] = OLD.[k]);
END;
