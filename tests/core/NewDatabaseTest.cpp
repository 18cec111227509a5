// A new school database: every table, its integrity, the rows it ships with and the key fill.
#include "core/NewDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "tests/support/ChildTest.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The tables of the school database as the design's table index lists them, and the members'
// stored money that the member lists read.
const QStringList kTables = {"System Variables",
                             "windows",
                             "member generation",
                             "postcodes",
                             "marital status",
                             "windowdefaults",
                             "Members",
                             "family",
                             "compresults",
                             "datamand",
                             "datareq",
                             "meta-field",
                             "meta-data",
                             "member sizes",
                             "order",
                             "order items",
                             "payments",
                             "payment link",
                             "ledger",
                             "accounts",
                             "Contract Type",
                             "contract type bill options",
                             "Fee Groups",
                             "Fee Group Link",
                             "Fee Discounts",
                             "Discount Rows",
                             "Contract Config",
                             "Contract Config Members",
                             "Contract",
                             "Contract Members",
                             "Contract Coverage",
                             "contract schedule",
                             "ClassTimes",
                             "Classes",
                             "Rooms",
                             "Cancelled Classes",
                             "inputsforclasses",
                             "ClassReportSched",
                             "tagdays",
                             "tagtypes",
                             "views",
                             "Attendance",
                             "days out of contract",
                             "student art",
                             "attendprint",
                             "scanned",
                             "classReportHistory",
                             "other id",
                             "item barcodes",
                             "grading calendar",
                             "grading requirements",
                             "grading submissions",
                             "gradings",
                             "art",
                             "belts",
                             "ratings",
                             "item types",
                             "item categories",
                             "sizegroups",
                             "sizes",
                             "purch order",
                             "PO - Items",
                             "External Suppliers",
                             "External Supplier Items",
                             "stock locations",
                             "reports",
                             "reporttables",
                             "reportfolders",
                             "reportwindows",
                             "printersettings",
                             "inputdevices",
                             "taxlocation",
                             "taxgroup",
                             "taxrate",
                             "dojangs",
                             "Instructor Display",
                             "pictures",
                             "TOTD",
                             "todo",
                             "daynames",
                             "meta-types",
                             "Student Agreement",
                             "member money",
                             "member grade",
                             "item stock"};

// Folding into a set makes order and case irrelevant. It also swallows duplicates: Art and art
// become one entry, so the caller has to compare the list sizes separately.
QSet<QString> lowered(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(name.toLower());
    return set;
}

} // namespace

// The tests run against the database the fixture supplies, mostly in native SQL, so that they look
// at the SQLite schema itself.
class NewDatabaseTest : public SchemaTest
{
protected:
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalarNative(sql, params);
    }
};

TEST_F(NewDatabaseTest, HasEveryTableAndPassesTheIntegrityCheck)
{
    EXPECT_EQ(scalar("PRAGMA integrity_check").toString(), "ok");

    QStringList present;
    // Names beginning with sqlite_ belong to SQLite's own bookkeeping tables, which are not part
    // of the design's list.
    auto tables = db().openNative(
        "select name from sqlite_master where type='table' and name not like 'sqlite_%'");
    for (; !tables->eof(); tables->moveNext())
        present << tables->value(0).toString();
    // Equal sets work both ways: a table missing from the schema fails, and so does a new one not
    // added to kTables.
    EXPECT_EQ(lowered(present), lowered(kTables));
    EXPECT_EQ(present.size(), kTables.size()); // no two tables differing only in case
}

// The rules every table keeps, so that a column added later cannot quietly break them: text
// compares without regard to case, every row has a rowid for the recordsets to update it by,
// and no foreign key refuses the working keys some columns hold.
TEST_F(NewDatabaseTest, EveryTableKeepsTheSchemaRules)
{
    auto tables = db().openNative("select name, sql from sqlite_master where type='table' and "
                                  "name not like 'sqlite_%' order by name");
    ASSERT_EQ(tables->recordCount(), kTables.size());
    for (; !tables->eof(); tables->moveNext()) {
        const QString table = tables->value(0).toString();
        const QString sql = tables->value(1).toString();
        SCOPED_TRACE(table.toStdString());
        EXPECT_FALSE(sql.contains(
            QRegularExpression("WITHOUT\\s+ROWID", QRegularExpression::CaseInsensitiveOption)));
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from pragma_foreign_key_list(?1)"), {table})
                .toInt(),
            0);
        auto columns = db().openNative("select name, type from pragma_table_info(?1)", {table});
        // Without this a table whose columns could not be read would pass, since the loop below
        // would have nothing to check.
        ASSERT_GT(columns->recordCount(), 0);
        for (; !columns->eof(); columns->moveNext()) {
            const QString column = columns->value(0).toString();
            const QString type = columns->value(1).toString();
            SCOPED_TRACE(column.toStdString());
            // The declared type is compared exactly, so a column declared as VARCHAR or in lower
            // case fails, although SQLite itself would accept it.
            EXPECT_TRUE(type == "TEXT" || type == "INTEGER" || type == "REAL" || type == "BLOB")
                << type.toStdString();
            if (type != "TEXT")
                continue;
            const QRegularExpression nocase("\\[" + QRegularExpression::escape(column) +
                                                "\\]\\s+TEXT\\s+COLLATE\\s+NOCASE",
                                            QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(nocase.match(sql).hasMatch());
        }
    }
}

// These are rows that creation itself must supply; the test inserts nothing. A change to the
// shipped data has to be matched here.
TEST_F(NewDatabaseTest, ShipsTheRowsANewInstallationNeeds)
{
    EXPECT_EQ(scalar("select value from [System Variables] where variable='DB Version'"), "3.3.2");
    EXPECT_EQ(scalar("select value from [System Variables] where variable='Site Code'"), "HQ");
    for (const char* name : {"Organisation", "Instructor", "Location"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(scalar("select value from [System Variables] where variable=?1", {name}), "");
    }

    auto member = db().openNative("select * from Members");
    ASSERT_EQ(member->recordCount(), 1);
    EXPECT_EQ(member->value("k"), "NEWINSTALL");
    EXPECT_EQ(member->value("id").toInt(), 1);
    EXPECT_EQ(member->value("canlogin").toInt(), 0);
    EXPECT_EQ(member->value("active").toInt(), 1);
    EXPECT_EQ(member->value("Sex"), "M");

    // Eleven system accounts 0..10, keyed with the site code.
    EXPECT_EQ(scalar("select count(distinct system) from accounts where system between 0 and 10 "
                     "and k like 'HQ.%'")
                  .toInt(),
              11);
    // This supplier's key is the plain word Adjustment, without the site code prefix that the
    // accounts and stock locations carry.
    EXPECT_EQ(scalar("select name from [External Suppliers] where k='Adjustment' and active=0"),
              "Stock Adjustment");
    EXPECT_EQ(scalar("select count(*) from [stock locations] where k like 'HQ.%'").toInt(), 1);
    EXPECT_GT(scalar("select count(*) from sizegroups").toInt(), 0);
    EXPECT_GT(scalar("select count(*) from [marital status]").toInt(), 0);
    EXPECT_GT(scalar("select count(*) from TOTD").toInt(), 0);
    // group_concat joins the names in the order the inner query delivers them, which is why the
    // sort by id sits inside it.
    EXPECT_EQ(scalar("select group_concat(dayname, ',') from (select dayname from daynames "
                     "order by id)"),
              "Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday");
    EXPECT_EQ(scalar("select description from [meta-types] where id=5"), "Learning List");

    // One numbering row, stamped with the moment the database was made.
    auto numbering = db().openNative("select * from [member generation]");
    // The row count is asserted first because the reads below look at the current row only.
    ASSERT_EQ(numbering->recordCount(), 1);
    EXPECT_EQ(numbering->value("sequence next").toInt(), 1);
    // The stamp is compared with the fixture's fixed time, so creation has to take its time from
    // that clock and not straight from the system.
    EXPECT_DOUBLE_EQ(numbering->value("last").toDouble(), Db::toSerial(fixedNow()));
    // Every size points at a shipped size group.
    EXPECT_EQ(scalar("select count(*) from sizes s left join sizegroups g on s.sizegroup=g.k "
                     "where g.k is null")
                  .toInt(),
              0);
}

// Every table with a site code column fills its key: a row inserted with a site code and no
// key gets "<site code>.<id>" in exactly one column, a row without a site code keeps no key, and
// a key given with the row stays.
TEST_F(NewDatabaseTest, EveryTableWithASiteCodeFillsItsKey)
{
    // Tables are found by having a column db, in any case, so that Fee Groups with its DB is
    // included and a table added later is covered without a change here.
    auto tables = db().openNative(
        "select t.name from sqlite_master t where t.type = 'table' and exists (select 1 from "
        "pragma_table_info(t.name) c where lower(c.name) = 'db') order by t.name");
    ASSERT_GT(tables->recordCount(), 0);
    for (; !tables->eof(); tables->moveNext()) {
        const QString table = tables->value(0).toString();
        SCOPED_TRACE(table.toStdString());
        // A table with a site code needs a trigger named after it, as in sizes_keyfill. Both the
        // name and the table it hangs on are checked.
        EXPECT_EQ(scalar("select count(*) from sqlite_master where type = 'trigger' and "
                         "tbl_name = ?1 and name = ?1 || '_keyfill'",
                         {table})
                      .toInt(),
                  1);
        // Columns that must hold something get a filler, so every table takes a bare row.
        QStringList fillers;
        // These are the columns declared NOT NULL without a default, which a bare insert would
        // otherwise trip over. The name notnull is quoted because it is also an SQLite keyword,
        // and db is left out because every insert below supplies it.
        auto required = db().openNative("select name from pragma_table_info(?1) where \"notnull\" "
                                        "and dflt_value is null and lower(name) <> 'db'",
                                        {table});
        for (; !required->eof(); required->moveNext())
            fillers << required->value(0).toString();
        // Columns and values are extended in step, so the placeholders match the names. For a
        // table t with one filler c, a row with only db becomes insert into [t] ([db], [c]) values
        // (?, ?). Passing all three texts to arg in one call keeps a percent sign in a name from
        // being taken as a placeholder.
        auto insert = [&](QStringList columns, QVariantList values) {
            columns += fillers;
            values += QVariantList(fillers.size(), "x");
            db().execNative(
                QStringLiteral("insert into [%1] ([%2]) values (%3)")
                    .arg(table, columns.join("], ["), QStringList(values.size(), "?").join(", ")),
                values);
            // The row is read back by its new id, after the trigger has run, so the result shows
            // the filled key and not just what was inserted.
            return db().openNative(QStringLiteral("select * from [%1] where id = ?1").arg(table),
                                   {db().lastIdentity()});
        };

        // If this row gets id 7, its key must be XY.7.
        auto keyed = insert({"db"}, {"XY"});
        const QString expected = "XY." + keyed->value("id").toString();
        // The key column is not called the same everywhere, for instance k in sizes but metak in
        // meta-field, so it is found by its value.
        QStringList filled;
        for (int i = 0; i < keyed->fieldCount(); ++i)
            if (keyed->value(i).toString() == expected)
                filled << keyed->field(i).name;
        // An empty list must stop the test here, as the next line takes its first entry. Two
        // entries would mean the fill wrote into a second column.
        ASSERT_EQ(filled.size(), 1) << filled.join(", ").toStdString();
        const QString key = filled.first();

        // The key column learned from the first row is used for these two, so the keyed insert has
        // to come first.
        EXPECT_TRUE(insert({"db"}, {QVariant()})->isNull(key));
        EXPECT_EQ(insert({"db", key}, {"XY", "given"})->value(key), "given");
    }
}

TEST_F(NewDatabaseTest, DefaultsFollowTheProgramsExpectations)
{
    // Only the site code and a name or description are given, so every value read below has to
    // come from a column default.
    db().execNative("insert into [item types] (db, name) values ('HQ', 'Gi')");
    db().execNative("insert into [Fee Groups] (DB, description) values ('HQ', 'New Package')");
    db().execNative("insert into [Contract Type] (db, description) values ('HQ', 'Yearly')");
    EXPECT_EQ(scalar("select isstock from [item types]").toInt(), 1);
    EXPECT_EQ(scalar("select incTax from [item types]").toInt(), 0);
    EXPECT_EQ(scalar("select type from [Fee Groups]").toInt(), 1);
    // "Filled by the database": a date serial of today, whatever the clock of the test says.
    EXPECT_NEAR(scalar("select created from [Contract Type]").toDouble(),
                Db::toSerial(QDateTime::currentDateTime()), 1.0);
    // Text compares without regard to case.
    EXPECT_EQ(scalar("select value from [system variables] where variable='db version'"), "3.3.2");
    // The shipped key is NEWINSTALL in capitals, so this lower-case search finds it only if the
    // column ignores case.
    EXPECT_EQ(scalar("select count(*) from Members where k='newinstall'").toInt(), 1);
}

// These rules have to be enforced by the database itself, because the statements go straight to it
// without passing through program code.
TEST_F(NewDatabaseTest, RefusesWhatTheDataCannotHold)
{
    // In turn: a shipped variable repeated in other capitals, a size with an empty group, a period
    // ending one day before it starts (45600 to 45599), and three statements that insert the same
    // row twice. Each should break nothing else, since a misspelt column could raise an error too
    // and hide a missing rule.
    const char* refused[] = {
        "insert into [System Variables] (variable, value) values ('DB VERSION', '9')",
        "insert into sizes (db, sizegroup, size) values ('HQ', '', 'XL')",
        "insert into [Contract Coverage] (db, StartDate, EndDate) values ('HQ', 45600, 45599)",
        "insert into Attendance (db, member, class, [when]) "
        "values ('HQ', 'HQ.2', 'HQ.3', 45600), ('HQ', 'HQ.2', 'HQ.3', 45600)",
        "insert into [Instructor Display] values ('HQ.1', 'HQ.2'), ('HQ.1', 'HQ.2')",
        "insert into datareq (student, field, src) values ('HQ.2', 'Email', 2), "
        "('HQ.2', 'Email', 2)",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db().execNative(sql), Db::DbError);
    }
}

// Keys have the form code.id, so the code must hold no dot, or the part before the first dot would
// no longer be the whole code.
TEST_F(NewDatabaseTest, SiteCodesAreShortAndUsableInKeys)
{
    const QString a = NewDatabase::generateSiteCode();
    const QString b = NewDatabase::generateSiteCode();
    for (const QString& code : {a, b}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(code.size(), 6);
        EXPECT_TRUE(code.at(0).isLetter());
        EXPECT_FALSE(code.contains('.'));
    }
    // Two databases with the same code would both hand out keys such as code.1, so two calls in a
    // row must give different codes.
    EXPECT_NE(a, b);
}

TEST_F(NewDatabaseTest, CreateRefusesAnExistingFileAndLeavesNothingWhenItFails)
{
    // The fixture's own database is the existing file. Counting its one member afterwards shows
    // that the refused call neither emptied nor replaced it.
    EXPECT_THROW(NewDatabase::create(databasePath()), Db::DbError);
    EXPECT_EQ(scalar("select count(*) from Members").toInt(), 1);

    // The folder does not exist and is not made by the test, so creation fails at the file itself.
    const QString unreachable = homeFile("missing-folder/data.kvd");
    EXPECT_THROW(NewDatabase::create(unreachable), Db::DbError);
    EXPECT_FALSE(QFile::exists(unreachable));

    const QString fresh = homeFile("second.kvd");
    NewDatabase::create(fresh);
    Db::Connection second;
    // The new file is opened through a connection of its own, apart from the fixture's, so what is
    // read comes from the second database.
    second.open(fresh, false);
    const QString site =
        second.scalarNative("select value from [system variables] where variable='Site Code'")
            .toString();
    // Six characters mean that a code was generated for this file; the fixture's database has the
    // two-letter HQ.
    EXPECT_EQ(site.size(), 6);
    // The part before the first dot of an account key must be this database's code. It shows that
    // the shipped rows were keyed with the generated code and not with a fixed one.
    EXPECT_EQ(second.scalarNative("select min(k) from accounts").toString().section('.', 0, 0),
              site);
}

TEST_F(NewDatabaseTest, RunsEveryViewFileOfTheSchema)
{
    // The files are picked by pattern from the program's built-in resources, so a new views file
    // is checked as soon as its name fits.
    const QStringList files = QDir(":/schema").entryList({"views*.sql"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(":/schema/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The capture is the name between the brackets. A view is noticed only when written as
        // CREATE VIEW [name]; another form would go unchecked.
        static const QRegularExpression view(R"(CREATE\s+VIEW\s+\[([^\]]+)\])",
                                             QRegularExpression::CaseInsensitiveOption);
        for (auto it = view.globalMatch(text); it.hasNext();) {
            const QString viewName = it.next().captured(1);
            SCOPED_TRACE(viewName.toStdString());
            // The catalogue compares names with regard to case, so the view must exist in exactly
            // the spelling of its file.
            EXPECT_EQ(scalar("select count(*) from sqlite_master where type='view' and name=?1",
                             {viewName}),
                      1);
        }
    }
}

// The far end of the race below, run as a child process: creates or opens the database named
// by TALVORA_RACE_DATABASE and prints which it did and the site code it found.
TEST(NewDatabaseRaceChild, CreatesOrOpens)
{
    const QString path = qEnvironmentVariable("TALVORA_RACE_DATABASE");
    // In an ordinary run the variable is not set, and the test steps aside instead of creating a
    // database at an empty path.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a child of TwoCopiesCreatingAtOnceShareOneDatabase";
    // The result tells whether this process made the file. The other copy gets false and must
    // still be able to open a complete database just below.
    const bool created = NewDatabase::createUnlessExists(path);
    Db::Connection conn;
    conn.open(path, false);
    const QString site =
        conn.scalarNative("select value from [system variables] where variable='Site Code'")
            .toString();
    // The parent finds this line by pattern, so its wording, the word at its start and the order
    // of its two values must change together with the expression there.
    std::printf("RACE %s %s\n", created ? "created" : "opened", qPrintable(site));
    std::fflush(stdout);
}

// Rounds of the race: TALVORA_RACE_ROUNDS for a longer run, else enough to catch a copy that
// takes the other's file (it shows in nearly every round).
namespace {
// An unset variable, a text that is no number, zero and negative values all give 5 rounds.
int raceRounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("TALVORA_RACE_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 5;
}
} // namespace

// Each round starts two child processes on one path where no file exists yet, then compares their
// reports with each other and with the file on disk.
TEST_F(NewDatabaseTest, TwoCopiesCreatingAtOnceShareOneDatabase)
{
    const int rounds = raceRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // A fresh folder for each round means that neither copy finds a file left by the round
        // before. It is removed when the round ends.
        QTemporaryDir folder;
        const QString path = folder.filePath("data.kvd");
        QProcessEnvironment env = ChildTest::environment();
        env.insert("TALVORA_RACE_DATABASE", path);
        QProcess copies[2];
        // Both children are started before either is waited for; waiting inside this loop would
        // run them one after the other and there would be no race.
        for (QProcess& copy : copies)
            ChildTest::start(copy, QStringLiteral("NewDatabaseRaceChild.*"), env);
        QStringList created;
        QStringList sites;
        for (QProcess& copy : copies) {
            // A copy may take up to 30 seconds. One that hangs ends the test instead of blocking
            // it.
            ASSERT_TRUE(copy.waitForFinished(30000));
            EXPECT_EQ(copy.exitCode(), 0);
            // The test framework prints lines of its own around the report, so the anchors have to
            // match at line ends within the output and not only at its two ends.
            const QRegularExpression line("^RACE (created|opened) (\\w+)$",
                                          QRegularExpression::MultilineOption);
            const auto match = line.match(QString::fromLocal8Bit(copy.readAllStandardOutput()));
            // A child that skipped its test can still exit with 0, so only the report line proves
            // that it did its work.
            ASSERT_TRUE(match.hasMatch());
            if (match.captured(1) == "created")
                created << match.captured(2);
            sites << match.captured(2);
        }
        // Exactly one copy may claim the creation. Two would mean that one replaced the other's
        // file, none that both took it for existing.
        EXPECT_EQ(created.size(), 1);
        // Codes are generated for each creation, so equal codes show that both copies read the
        // same database.
        EXPECT_EQ(sites[0], sites[1]);
        Db::Connection conn;
        conn.open(path, false);
        // Read again after both children have ended, the file must still hold the code they
        // reported.
        EXPECT_EQ(conn.scalarNative("select value from [system variables] where "
                                    "variable='Site Code'"),
                  sites[0]);
        // SQLite may keep journal files beside an open database, so the connection is closed
        // before the folder is listed.
        conn.close();
        // Nothing half-made is left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"data.kvd"});
    }
}
