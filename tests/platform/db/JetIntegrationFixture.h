// A small school database, built through the native path, on which the Jet statements of the
// program's modules run through the real layer; plus the helpers that render rows as text.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QStringList>

namespace JetFixture {

// Clock fixed at 2024-11-15 14:30 (Now = 45611.6041667, Date = 45611).
inline constexpr const char* kSchema = R"SQL(
CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT COLLATE NOCASE,
  k TEXT COLLATE NOCASE UNIQUE, [Given Names] TEXT COLLATE NOCASE, Surname TEXT COLLATE NOCASE,
  [Membership Number] TEXT COLLATE NOCASE, Dojang TEXT COLLATE NOCASE, Active INTEGER,
  canlogin INTEGER, username TEXT COLLATE NOCASE, password TEXT COLLATE NOCASE, DOB REAL,
  Family TEXT COLLATE NOCASE, studenttype TEXT COLLATE NOCASE);
INSERT INTO members VALUES (1,'S','S.1','ann','Lee','A100','S.1',1,1,'Ann','h1',32000,'S.1','Adult');
INSERT INTO members VALUES (2,'S','S.2','Bob',NULL,'A101','S.1',0,0,NULL,NULL,36846,'S.1','adult');
INSERT INTO members VALUES (3,'S','S.3','Émile','Roux','a102','S.2',0,0,NULL,NULL,NULL,NULL,'ADULT');
-- As the real schema indexes its references. Without it SQLite builds an automatic index on a
-- join, which feeds a group's rows in another order than the table's (First() would differ).
CREATE INDEX members_family ON members (Family);

CREATE TABLE Family (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  fName TEXT COLLATE NOCASE);
INSERT INTO Family (db, k, fName) VALUES ('S','S.1','Lee'), ('S','F.2','X');

CREATE TABLE rooms (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT COLLATE NOCASE,
  k TEXT COLLATE NOCASE);
INSERT INTO rooms (id, db) VALUES (1,'S1'), (2,'S1');

CREATE TABLE postcodes (suburb TEXT COLLATE NOCASE, state TEXT COLLATE NOCASE,
  postcode TEXT COLLATE NOCASE, country TEXT COLLATE NOCASE);
INSERT INTO postcodes VALUES ('Adelaide','SA','5000','Australia'), ('Glenelg','SA','5045','Australia'),
  ('O''Connor','ACT','2602','Australia');

CREATE TABLE [grading calendar] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, [date and time] REAL, Description TEXT COLLATE NOCASE,
  Venue TEXT COLLATE NOCASE, cancelled REAL);
INSERT INTO [grading calendar] (db, k, [date and time], Description, Venue, cancelled) VALUES
  ('G','G.1',38418.5833,'Spring','Hall',NULL), ('G','G.2',38500,'Summer','Dojo',38490);

CREATE TABLE payments (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  [Membership Number] TEXT COLLATE NOCASE, amount REAL, stamp REAL);
INSERT INTO payments (db, k, [Membership Number], amount, stamp) VALUES
  ('P','P.1','S.1',0.8,45000), ('P','P.2','S.1',5,45001);
CREATE TABLE [payment link] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, paymentk TEXT COLLATE NOCASE, [Order] TEXT COLLATE NOCASE, amount REAL);
INSERT INTO [payment link] (db, k, paymentk, [Order], amount) VALUES
  ('L','L.1','P.1','S.1',0.7), ('L','L.2','P.1','S.2',0.1), ('L','L.3','P.2','S.1',2);

CREATE TABLE [order] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  [Membership Number] TEXT COLLATE NOCASE, [order date] REAL, [ordered from] TEXT COLLATE NOCASE);
INSERT INTO [order] (db, k, [Membership Number], [order date], [ordered from]) VALUES
  ('S','S.1','S.1',45000,'S.1');
CREATE TABLE [order items] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, [order] TEXT COLLATE NOCASE, [item type] TEXT COLLATE NOCASE,
  cost REAL, buy REAL, [supply date] REAL, [supply to] TEXT COLLATE NOCASE, cancelled REAL);
INSERT INTO [order items] (db, k, [order], [item type], cost, buy, [supply date], [supply to])
  VALUES ('S','S.1','S.1','T.1',1,2,NULL,NULL), ('S','S.2','S.1','T.1',1,2,45001,'S.1');
CREATE VIEW ordersowingmoney AS SELECT o.[Membership Number] AS studentk, oi.k AS [Order Items.k]
  FROM [order items] oi INNER JOIN [order] o ON oi.[order] = o.k;

CREATE TABLE attendance (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  member TEXT COLLATE NOCASE, class TEXT COLLATE NOCASE, [when] REAL);
INSERT INTO attendance (db, k, member, class, [when]) VALUES ('S','AT.1','S.1','C.1',45611),
  ('S','AT.2','S.2','C.1',45611), ('S','AT.3','S.1','C.1',45600);

CREATE TABLE art (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, display INTEGER, deleted REAL);
INSERT INTO art (db, k, name, display) VALUES ('S','A.1','Karate',1), ('S','A.2','judo',0);

CREATE TABLE Dojangs (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  dojang TEXT COLLATE NOCASE, State TEXT COLLATE NOCASE);
INSERT INTO Dojangs (db, k, dojang, State) VALUES ('S','L.1','b','SA'), ('S','L.2','A','SA'),
  ('S','L.3','c','SA');
CREATE TABLE Classes (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  Description TEXT COLLATE NOCASE, artk TEXT COLLATE NOCASE, dojangk TEXT COLLATE NOCASE);
INSERT INTO Classes (db, k, Description, artk, dojangk) VALUES ('S','C.1','Kids','A.1','L.1'),
  ('S','C.2','adults','A.2','L.2');
CREATE TABLE classtimes (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  classk TEXT COLLATE NOCASE, [start time] INTEGER);
INSERT INTO classtimes (db, k, classk, [start time]) VALUES ('S','CT.1','C.1',1080);
CREATE TABLE inputsforclasses (k TEXT COLLATE NOCASE, classk TEXT COLLATE NOCASE,
  minutesbeforestart INTEGER, minutes INTEGER);
INSERT INTO inputsforclasses VALUES ('IC.1','CT.1',15,30);

CREATE TABLE [Days out of contract] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, memberk TEXT COLLATE NOCASE, [Training Date] REAL);
INSERT INTO [Days out of contract] (db, memberk, [Training Date]) VALUES ('S','S.1',45611),
  ('S','S.2',45611), ('S','S.1',45500);
CREATE TABLE coveredday (member TEXT COLLATE NOCASE, day REAL);
INSERT INTO coveredday VALUES ('S.1',45611);
CREATE VIEW [Contract Update - all covered days] AS SELECT member AS Member, day AS [When]
  FROM coveredday;
CREATE TABLE requiredday (member TEXT COLLATE NOCASE, day REAL);
INSERT INTO requiredday VALUES ('S.1',45611), ('S.2',45611);
CREATE VIEW [Contract Update - All Days in Requirement] AS SELECT member AS Member, day AS [When]
  FROM requiredday;

CREATE TABLE tagtypes (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, color INTEGER);
INSERT INTO tagtypes (db, k, name, color) VALUES ('S','T.1','Holiday',255);
CREATE TABLE tagdays (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, [when] REAL, type TEXT COLLATE NOCASE, deleted REAL);
INSERT INTO tagdays (db, k, name, [when], type) VALUES ('S','D.1','Xmas',45651,'T.1'),
  ('S','D.2','Old',45000,'T.1');

CREATE TABLE scanned (stamp REAL, code TEXT);
INSERT INTO scanned VALUES (2,'x'), (1,'y');

CREATE TABLE [system variables] (Variable TEXT COLLATE NOCASE, Value TEXT COLLATE NOCASE);
INSERT INTO [system variables] VALUES ('DB Version','3.3.2');

CREATE TABLE t (x INTEGER, [R&D] TEXT, [True] TEXT, yes TEXT);
INSERT INTO t VALUES (1,'rd','tv','yv');

CREATE TABLE [external suppliers] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, active INTEGER);
INSERT INTO [external suppliers] (db, k, name, active) VALUES ('S','X','Xsup',1),
  ('S','adjustment','Adj',1);

CREATE TABLE [purch order] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  [membership number] TEXT COLLATE NOCASE, [order date] REAL, [ordered from] TEXT COLLATE NOCASE,
  closed INTEGER);
INSERT INTO [purch order] (db, k, closed) VALUES ('S','PO.1',0), ('S','PO.2',1);
CREATE TABLE [po - items] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  [order] TEXT COLLATE NOCASE, [item type] TEXT COLLATE NOCASE, count INTEGER, [supply date] REAL,
  cancelled REAL);
INSERT INTO [po - items] (db, k, [order], [item type], count, [supply date], cancelled) VALUES
  ('S','PI.1','PO.1','T',3,NULL,NULL), ('S','PI.2','PO.1','T',1,45000,NULL),
  ('S','PI.3','PO.1','T',5,NULL,45000), ('S','PI.4','PO.2','T',7,NULL,NULL);

CREATE TABLE info (name TEXT, value TEXT);
CREATE TABLE [member generation] ([sequence next] INTEGER, [last] REAL);
INSERT INTO [member generation] VALUES (11, 0);
CREATE TABLE [Instructor Display] (instructor TEXT COLLATE NOCASE, dojang TEXT COLLATE NOCASE);

CREATE TABLE reports (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, folderk TEXT COLLATE NOCASE, deleted REAL);
INSERT INTO reports (db, k, name, folderk, deleted) VALUES ('S','r1','One',NULL,NULL),
  ('S','r2','Two','F.1',NULL), ('S','r3','Three',NULL,NULL), ('S','r4','Four',NULL,45000);
CREATE TABLE reportfolders (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, parent TEXT COLLATE NOCASE);
INSERT INTO reportfolders (db, k, name, parent) VALUES ('S','F.2','b',NULL), ('S','F.1','a',NULL),
  ('S','F.3','c','F.1');
CREATE VIEW reports_folders AS SELECT k, name, parent, 1 AS type FROM reportfolders;
CREATE VIEW reports_reports AS SELECT k, name, folderk AS parent, 2 AS type FROM reports
  WHERE deleted IS NULL;
CREATE TABLE reporttables (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  reportk TEXT COLLATE NOCASE, sql TEXT, deleted REAL);
INSERT INTO reporttables (db, k, reportk, sql) VALUES ('S','RT.1','R.1','select * from attendmatrix'),
  ('S','RT.2','R.1','select 1'), ('S','RT.3','R.2','select * from attendmatrix');
CREATE TABLE [report menu items] (k TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,
  parentk TEXT COLLATE NOCASE);
INSERT INTO [report menu items] VALUES ('M.1','Members',''), ('M.2','Lists','M.1'),
  ('M.3','Orphan',NULL), ('M.4','Money','');

CREATE TABLE [Fee Groups] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE);
INSERT INTO [Fee Groups] (db, k, name) VALUES ('S','G1','Kids'), ('S','G2','Adults');
CREATE TABLE feelinks (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  groupk TEXT COLLATE NOCASE, deleted REAL);
INSERT INTO feelinks (db, k, groupk, deleted) VALUES ('S','I1','G1',NULL), ('S','I2','G2',45000);
CREATE VIEW [Fee Group Links - active] AS SELECT k, groupk AS [Fee Group Link.groupk]
  FROM feelinks WHERE deleted IS NULL;

CREATE TABLE sizegroups (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  Description TEXT COLLATE NOCASE);
INSERT INTO sizegroups (db, k, Description) VALUES ('S','SG.1','Uniforms');
CREATE TABLE sizes (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  groupk TEXT COLLATE NOCASE, size TEXT COLLATE NOCASE, listorder INTEGER);
INSERT INTO sizes (db, k, groupk, size, listorder) VALUES ('S','SZ.1','SG.1','M',1);
CREATE TABLE [item types] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE, sizegroupk TEXT COLLATE NOCASE, [default sell] REAL,
  isstock INTEGER DEFAULT 1);
INSERT INTO [item types] (db, k, name, sizegroupk, [default sell]) VALUES
  ('S','IT.1','Gi','SG.1',50);

CREATE TABLE todo (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE, due REAL,
  deleted REAL, completed REAL);
INSERT INTO todo (db, k, due, completed) VALUES ('S','TD.1',45611,NULL), ('S','TD.2',45700,NULL),
  ('S','TD.3',45000,45001);

CREATE TABLE contract (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  billtok TEXT COLLATE NOCASE);
INSERT INTO contract (db, k, billtok) VALUES ('S','C.1','S.1');
CREATE TABLE [contract schedule] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT,
  k TEXT COLLATE NOCASE, contractk TEXT COLLATE NOCASE, ChargeOn REAL, Charged REAL);
INSERT INTO [contract schedule] (db, k, contractk, ChargeOn, Charged) VALUES
  ('S','CS.1','C.1',45611.0,NULL), ('S','CS.2','C.1',45612,NULL), ('S','CS.3','C.1',45000,45001);

CREATE TABLE [other id] (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  member TEXT COLLATE NOCASE, data TEXT COLLATE NOCASE);
INSERT INTO [other id] (db, k, member, data) VALUES ('S','O.1','S.1','card9');

CREATE TABLE [binary] (id TEXT COLLATE NOCASE, data BLOB);
INSERT INTO [binary] VALUES ('structure 1.2/3', x'0102'), ('other', NULL);

CREATE TABLE grades (memberk TEXT COLLATE NOCASE, grade TEXT COLLATE NOCASE);
INSERT INTO grades VALUES ('S.1','Black'), ('S.3','White');
CREATE VIEW [Member - Current Grade] AS SELECT memberk, grade AS MaxOfResult FROM grades;
CREATE TABLE attendprint (k TEXT COLLATE NOCASE, [level] TEXT, class TEXT COLLATE NOCASE,
  [date] REAL, attend TEXT);

CREATE TABLE datareq (student TEXT COLLATE NOCASE, field TEXT COLLATE NOCASE, src INTEGER);
INSERT INTO datareq VALUES ('S.1','Email',1), ('S.2','Phone',2);
CREATE TABLE ratings (memberk TEXT COLLATE NOCASE, points INTEGER);
INSERT INTO ratings VALUES ('S.1',5), ('S.2',10), ('S.3',19), ('S.4',20);

CREATE TABLE gradings (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT, k TEXT COLLATE NOCASE,
  member TEXT COLLATE NOCASE, [when] REAL, grade TEXT COLLATE NOCASE);
INSERT INTO gradings (db, k, member, [when], grade) VALUES ('S','GR.1','S.1',45000,'White'),
  ('S','GR.2','S.1',45100,'Yellow'), ('S','GR.3','S.1',45200,'Orange');
CREATE TABLE audit (op TEXT);
CREATE TRIGGER gradings_insert AFTER INSERT ON gradings BEGIN INSERT INTO audit VALUES ('INSERT'); END;
CREATE TRIGGER gradings_update AFTER UPDATE ON gradings BEGIN INSERT INTO audit VALUES ('UPDATE'); END;
CREATE TRIGGER gradings_delete AFTER DELETE ON gradings BEGIN INSERT INTO audit VALUES ('DELETE'); END;

CREATE VIEW [fees-packagetopay] AS SELECT 'package' AS src, jetparam('memberk') AS memberk,
  jetparam('classk') AS classk, jetparam('thedate') AS thedate;
CREATE VIEW [fees-fortheclass] AS SELECT 'class' AS src, jetparam('memberk') AS memberk,
  jetparam('classk') AS classk, jetparam('thedate') AS thedate;
CREATE VIEW [Attend matrix] AS SELECT m.k AS k, a.[when] AS [when], a.class AS class
  FROM members m INNER JOIN attendance a ON a.member = m.k INNER JOIN Classes c ON c.k = a.class
  WHERE month(a.[when]) = jetparam('themonth') AND year(a.[when]) = jetparam('theyear')
    AND m.Dojang = jetparam('thedojang') AND c.artk = jetparam('theart');
)SQL";

// A value as the table of cases writes it: NULL, integers and integral reals without ".0",
// other reals with 15 significant digits, text as it is.
inline QString render(const QVariant& value)
{
    // A variant made from a type alone is valid but still null, so both tests lead to NULL. Empty
    // text is neither and renders as nothing, which keeps '' and NULL apart in expected strings.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    // The choice follows the type the value arrives with, not the declared column type.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // A float is widened here, so both real types share the rules below.
        const double d = value.toDouble();
        // An integral real loses its fraction: a date serial stored as 45000.0 prints as 45000,
        // just like an integer. Expected strings therefore cannot show whether a column returned a
        // real or an integer; a test that cares must look at the value itself.
        if (d == double(qint64(d)) && d > -1e15 && d < 1e15)
            return QString::number(qint64(d));
        // Fifteen digits hide binary noise. Adding the 0.7 and 0.1 of the payment link rows gives
        // 0.7999999999999999 as a double, which prints as 0.8, while a serial such as 38418.5833
        // keeps all its digits. Small values take Qt's lower-case exponent, 1e-05, unlike the
        // 1E-05 of Jet's number text.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        // Matches the way flags stored as INTEGER print; QVariant's own text for a bool would be
        // true or false.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        // Only the length is shown: the two-byte x'0102' in the binary table becomes <blob 2>. A
        // test of the contents has to read the bytes itself.
        return QStringLiteral("<blob %1>").arg(value.toByteArray().size());
    default:
        // Integers and text end here, and text keeps its stored case even where its column
        // compares without case.
        return value.toString();
    }
}

// The visible rows from the current position on, "a|b;c|d": every column by ordinal, or the
// named fields only.
inline QString renderRows(Db::Recordset& rs, const QStringList& fields = {})
{
    // An empty result ends as an empty string, and so does a single row whose only cell is empty
    // text; a lone Null prints NULL and can be told from both.
    QStringList rows;
    // Reading starts where the recordset stands and does not rewind, so rows already passed are
    // left out. Afterwards the recordset is at its end, and a second call on it returns an empty
    // string unless it is moved back first.
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        // No field names means every column in the order of the select list.
        if (fields.isEmpty()) {
            // Going by ordinal keeps two columns of the same name apart, as a join can produce,
            // where a lookup by name could not.
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << render(rs.value(i));
        } else {
            // Cells follow the order of the names given, not that of the select list, so the
            // expected string stays the same if a statement lists its columns differently.
            for (const QString& name : fields)
                cells << render(rs.value(name));
        }
        // An empty text still takes its place, so a row of x, '' and y reads x||y and the column
        // count stays visible.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

} // namespace JetFixture

class JetIntegrationFixture : public TalvoraTest
{
protected:
    // gtest calls this before each test, so the script runs every time. Its CREATE statements have
    // no "if not exists", and a database already holding one of these tables would make it fail.
    void SetUp() override
    {
        // Comes first because the lines below already use db(), which the base class supplies.
        TalvoraTest::SetUp();
        // One transaction: a commit per statement would cost a disk flush each.
        Db::Transaction tx(db());
        // The script's order matters. The gradings rows go in before the triggers on that table
        // are created, so audit starts empty and afterwards records only what a test does itself.
        // Trigger bodies contain semicolons of their own, so the text cannot simply be cut at each
        // one. It is read as UTF-8 for the name Émile.
        db().execScript(QString::fromUtf8(JetFixture::kSchema));
        // Reached only when the whole script has run; an exception from execScript leaves SetUp
        // before this line.
        tx.commit();
    }

    // The rows of a native query, rendered.
    QString nativeRows(const QString& sql)
    {
        // The recordset is held in a local while renderRows reads it by reference; only the
        // finished string leaves the function. No field list is offered, as the query's own select
        // list can choose the columns.
        auto rs = db().openNative(sql);
        return JetFixture::renderRows(*rs);
    }
    // Takes the statement in Jet's own SQL and opens it through openRecordset, where nativeRows
    // hands its text to the native path. Using both in one test lets a Jet statement make a change
    // and a native query check it.
    QString jetRows(const QString& jetSql, const QStringList& fields = {})
    {
        // No parameters are passed here, so views that call jetparam need them set on the
        // connection beforehand. [Attend matrix] reads themonth, theyear, thedojang and theart:
        // with 11, 2024, S.1 and A.1 it returns all three attendance rows, since 45600 and 45611
        // both fall in November 2024 and members S.1 and S.2 both belong to dojang S.1. Leaving
        // one unset raises an error.
        auto rs = db().openRecordset(jetSql);
        // An empty field list shows every column; naming fields keeps the expected string short
        // for statements that select *.
        return JetFixture::renderRows(*rs, fields);
    }
};
