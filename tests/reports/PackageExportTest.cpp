// Report packages written from the report library's selection: what a package holds, which rows
// it carries once, the structure record, and a failed export that leaves nothing behind.
#include "reports/PackageExport.h"

#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "reports/DataExchange.h"
#include "reports/ExtractWriters.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/ReportsWindows.h"
#include "tests/support/DiskFull.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>

namespace {

// Rows of a query on the package, "a|b;c|d".
QString packageRows(Db::Connection& package, const QString& sql)
{
    // A null cell and an empty string both come out as nothing between the bars, so a check that
    // must tell them apart asks SQL for `is null` or reads the value itself. No rows give an empty
    // string.
    auto rows = package.openNative(sql);
    QStringList shown;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rows->fieldCount(); ++i)
            cells << rows->value(i).toString();
        shown << cells.join(QLatin1Char('|'));
    }
    return shown.join(QLatin1Char(';'));
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing with
// bytes that are not empty therefore also proves that the file exists.
QByteArray packageFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same keys go into the database and into a grid that plays the library. The selection is made
// in the grid, while extracts, window kinds and template names exist only in the tables.
class PackageExportTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Folders: Belts > Juniors (both live), Old (deleted).
        for (const auto& [k, name, parent, deleted] :
             {std::tuple{"F1", "Belts", QVariant(), QVariant()},
              std::tuple{"F2", "Juniors", QVariant("F1"), QVariant()},
              std::tuple{"F3", "Old", QVariant(), QVariant(45000.0)}})
            db().execNative("insert into reportfolders (db, k, name, parent, deleted) values "
                            "('HQ', ?, ?, ?, ?)",
                            {k, name, parent, deleted});
        // r1 in Juniors with a template, r2 in the deleted folder with a template that is gone,
        // r3 at the top without one, r9 deleted.
        for (const auto& [k, name, file, parent, deleted] :
             {std::tuple{"r1", "Roll", "Class Sheets/roll.rpt", QVariant("F2"), QVariant()},
              std::tuple{"r2", "Fees due", "gone.rpt", QVariant("F3"), QVariant()},
              std::tuple{"r3", "Members", "", QVariant(), QVariant()},
              std::tuple{"r9", "Gone", "", QVariant(), QVariant(45000.0)}})
            db().execNative("insert into reports (db, k, name, file, parent, deleted) values "
                            "('HQ', ?, ?, ?, ?, ?)",
                            {k, name, file, parent, deleted});
        // Two of these must stay out of the packages: t2 is deleted although its report r1 is
        // live, and t9 is live but belongs to r9, which has no row in the grid and so cannot be
        // selected.
        for (const auto& [k, report, table, deleted] :
             {std::tuple{"t1", "r1", "members", QVariant()},
              std::tuple{"t2", "r1", "old extract", QVariant(45000.0)},
              std::tuple{"t3", "r2", "fees", QVariant()},
              std::tuple{"t4", "r3", "members", QVariant()},
              std::tuple{"t9", "r9", "gone", QVariant()}})
            db().execNative("insert into reporttables (db, k, reportk, tablename, sql, deleted) "
                            "values ('HQ', ?, ?, ?, 'select * from members', ?)",
                            {k, report, table, deleted});
        // r1 has two window rows, which must both travel, and r3 has none. The row of r9 would
        // turn up if the table were copied whole instead of by the selected keys.
        for (const auto& [k, window] : {std::pair{"r1", "student"}, std::pair{"r1", "attend"},
                                        std::pair{"r2", "student"}, std::pair{"r9", "venue"}})
            db().execNative("insert into reportwindows (k, appliesto) values (?, ?)", {k, window});
        // Opening a file for writing does not make its folder, so that comes first. Only roll.rpt
        // is written; gone.rpt is named by r2 but never put on disk, which is what brings the
        // template warning.
        QDir().mkpath(homeFile(QStringLiteral("reports/Class Sheets")));
        QFile roll(homeFile(QStringLiteral("reports/Class Sheets/roll.rpt")));
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without its template.
        ASSERT_TRUE(roll.open(QIODevice::WriteOnly));
        roll.write(templateBytes);
        ASSERT_TRUE(QueryModelInstall::installIfMissing());

        // The library as it shows them: Belts > Juniors > Roll, Old > Fees due, Members.
        addRow(nullptr, "Belts", "folder", "F1");
        // Parents are added before their children, because addRow looks the parent up in idOf.
        addRow("F1", "Juniors", "folder", "F2");
        addRow("F2", "Roll", "report", "r1");
        addRow(nullptr, "Old", "folder", "F3");
        addRow("F3", "Fees due", "report", "r2");
        addRow(nullptr, "Members", "report", "r3");
    }

    // A row under the row first added for `parent` (none: at the top); its list row.
    int addRow(const char* parent, const char* text, const char* is, const char* k)
    {
        // The parent's id is turned into a row number only at the moment of use, since numbers
        // shift when rows are added above while ids stay. For Juniors, F1 gives the id and the id
        // gives the current row of Belts.
        const int row =
            parent ? tree.addChildRow(tree.rowOfId(idOf.value(QString::fromLatin1(parent))),
                                      QString::fromLatin1(text))
                   : tree.addRow(QString::fromLatin1(text));
        tree.setValue(row, QStringLiteral("is"), QString::fromLatin1(is));
        tree.setValue(row, QStringLiteral("k"), QString::fromLatin1(k));
        // Only the first row of a key is remembered. When r1 is added again under F3, select()
        // still finds the original row, and the new one is known only through the return value.
        if (!idOf.contains(QString::fromLatin1(k)))
            idOf.insert(QString::fromLatin1(k), tree.rowId(row));
        return row;
    }

    // Starts from an empty selection, so the cases of a loop do not add up. The keys must have
    // gone through addRow before; an unknown one yields the hash's default id 0, not an error.
    void select(std::initializer_list<const char*> keys)
    {
        tree.clearSelection();
        for (const char* key : keys)
            tree.setRowSelected(tree.rowOfId(idOf.value(QString::fromLatin1(key))), true);
    }

    // Exports the selection into `target`, answering the Save dialog.
    void exportTo(const QString& target, const DataExchange::PackageHook& hook = {})
    {
        // The answer is queued before the call, because the dialog is asked for while the export
        // runs. An empty target stands for Cancel. The hook receives the package's connection, so
        // a test can make a chosen statement fail.
        dialogs().answerFile(target);
        DataExchange::exportreports(tree, hook);
    }

    // Files the export left in the home folder, hidden ones included.
    QStringList homeFiles() const
    {
        // The trailing star also catches names that go on after the ending, such as
        // belts.kvr-journal, and the second pattern catches dot files. A list with the target
        // alone thus shows that no working file was left.
        return QDir(homePath())
            .entryList({QStringLiteral("*.kvr*"), QStringLiteral(".*.kvr*")},
                       QDir::Files | QDir::Hidden);
    }

    const QByteArray templateBytes = QByteArrayLiteral("<report format=\"talvora-report\"/>");
    Grid tree;
    QHash<QString, int> idOf; // row ids by key, which stay with their rows
};

// r1 brings a live folder chain, a template and two window kinds; r2 has a deleted folder and a
// missing template. One export shows both the full copy and what falls away.
TEST_F(PackageExportTest, TwoReportsGoWithTheirExtractsFoldersWindowsTemplatesAndTheModel)
{
    const QString target = homeFile(QStringLiteral("belts.kvr"));
    select({"r1", "r2"});
    exportTo(target);

    // Must stop the test on a mismatch, since first() may not be called on an empty list.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Export Complete"));
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("2 reports exported\n\nWithout its template file, which could not "
                             "be read: Fees due (gone.rpt). Put the file back in the reports "
                             "folder and export again to send it too."))
        << "the package is not said to be whole";
    EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(homeFiles(), QStringList{QStringLiteral("belts.kvr")});

    Db::Connection package;
    package.openToLook(target);
    // Ordering by rowid checks the order in which the records were written, not just their names.
    EXPECT_EQ(packageRows(package, "select name from info order by rowid"),
              QStringLiteral("type;startdate;enddate;database"));
    EXPECT_EQ(packageRows(package, "select value from info where name in ('type', 'database') "
                                   "order by rowid"),
              QStringLiteral("Reports;HQ"));
    // r2 keeps F3 as its parent although that folder is not copied, so whoever reads a package
    // must cope with a parent that is not in it.
    EXPECT_EQ(packageRows(package, "select k, name, file, parent from reports order by k"),
              QStringLiteral("r1|Roll|Class Sheets/roll.rpt|F2;r2|Fees due|gone.rpt|F3"));
    EXPECT_EQ(packageRows(package, "select k, reportk, tablename from reporttables order by k"),
              QStringLiteral("t1|r1|members;t3|r2|fees"));
    // The whole chain above r1; the deleted folder above r2 stays behind.
    EXPECT_EQ(packageRows(package, "select k, name, parent from reportFolders order by k"),
              QStringLiteral("F1|Belts|;F2|Juniors|F1"));
    EXPECT_EQ(packageRows(package, "select k, appliesto from reportWindows order by k, appliesto"),
              QStringLiteral("r1|attend;r1|student;r2|student"));
    // The template's bytes ride with r1; r2's file is gone, so it goes without.
    auto files = package.openNative(QStringLiteral("select reportfile from reports order by k"));
    // Read directly and not through packageRows, which would show a null and an empty template
    // alike. In key order the first row is r1 and the second r2.
    EXPECT_EQ(files->value(0).toByteArray(), templateBytes);
    files->moveNext();
    EXPECT_TRUE(files->value(0).isNull());
    auto structure = package.openNative(QStringLiteral("select id, data from [binary]"));
    ASSERT_FALSE(structure->eof());
    // The record's id is the word structure, one space and the delivered version without the white
    // space around it.
    EXPECT_EQ(structure->value(0).toString(),
              QStringLiteral("structure ") +
                  QString::fromUtf8(QueryModelInstall::deliveredVersion()).trimmed());
    EXPECT_EQ(structure->value(1).toByteArray(), QueryModelInstall::deliveredModel());
    structure->moveNext();
    EXPECT_TRUE(structure->eof());
}

// The cases share one grid, so the second r1 row added by the first case stays under F3
// afterwards. Selecting F3 in the folders case still exports nothing: a folder does not stand for
// the reports inside it.
TEST_F(PackageExportTest, EachReportGoesOnceHoweverItIsSelected)
{
    struct SelectionCase
    {
        const char* name;
        // The arrays behind these lists live as long as `cases`, because it is initialised with
        // braces. A SelectionCase copied to outlive it would point at nothing.
        std::initializer_list<const char*> selected;
        bool twiceInTheLibrary; // r1 shown a second time, and that row selected too
        const char* reports;    // "" : no package content and no message
        const char* message;
    };
    const SelectionCase cases[] = {
        {"the same report twice", {"r1"}, true, "r1", "1 report exported"},
        {"a report and its folders", {"F1", "F2", "r1"}, false, "r1", "1 report exported"},
        {"folders only", {"F1", "F3"}, false, "", ""},
        {"three reports",
         {"r3", "r1", "r2"},
         false,
         "r1;r2;r3",
         "3 reports exported\n\nWithout its template file, which could not be read: Fees due "
         "(gone.rpt). Put the file back in the reports folder and export again to send it too."},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, first() below would return the message of an earlier case.
        dialogs().clear();
        select(c.selected);
        if (c.twiceInTheLibrary)
            tree.setRowSelected(addRow("F3", "Roll", "report", "r1"), true);
        // A file of its own for each case, so a package left by an earlier one cannot satisfy the
        // checks.
        const QString target = homeFile(QString::fromLatin1(c.name) + QStringLiteral(".kvr"));
        exportTo(target);
        const QList<Dialogs::Message> messages = dialogs().messages();
        EXPECT_EQ(messages.isEmpty() ? QString() : messages.first().text, QLatin1String(c.message));
        Db::Connection package;
        package.openToLook(target);
        // Folders alone still produce a file with its info records, but none of the four report
        // tables.
        EXPECT_EQ(packageRows(package, "select value from info where name = 'type'"),
                  QStringLiteral("Reports"));
        const bool carried = *c.reports != '\0';
        // SQLite compares these strings case sensitively, unlike table names in a from clause, so
        // the capitals in reportFolders and reportWindows are checked too.
        EXPECT_EQ(packageRows(package, "select count(*) from sqlite_master where name in "
                                       "('reports', 'reporttables', 'reportFolders', "
                                       "'reportWindows')")
                      .toInt(),
                  carried ? 4 : 0);
        if (carried) {
            EXPECT_EQ(packageRows(package, "select k from reports order by k"),
                      QLatin1String(c.reports));
        }
    }
}

// The folder table must be there even without rows, since the import refuses a package that lacks
// one of its tables. r3 names no template, which is no cause for a warning, unlike a named file
// that is missing.
TEST_F(PackageExportTest, ReportsInNoFolderStillGiveAnEmptyFolderTable)
{
    const QString target = homeFile(QStringLiteral("top.kvr"));
    select({"r3"});
    exportTo(target);
    EXPECT_EQ(dialogs().messages().first().text, QStringLiteral("1 report exported"));
    Db::Connection package;
    package.openToLook(target);
    EXPECT_EQ(packageRows(package, "select count(*) from reportFolders"), QStringLiteral("0"));
    // With the school's columns, as the import reads them.
    EXPECT_EQ(packageRows(package, "select group_concat(name, ',') from "
                                   "pragma_table_info('reportFolders')"),
              QStringLiteral("db,id,k,name,parent,updated,deleted"));
    EXPECT_EQ(packageRows(package, "select k, reportfile is null from reports"),
              QStringLiteral("r3|1"));
}

TEST_F(PackageExportTest, AFailedCopyLeavesNoPackageAndTheOldFileAsItWas)
{
    const QString target = homeFile(QStringLiteral("belts.kvr"));
    {
        // The block closes the file, so the old bytes are on disk before the export works on the
        // same path.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("last term's package");
    }
    // Each copy statement failed in turn, then a disk that fills up once the template is in.
    for (int failing = 1; failing <= 5; ++failing) {
        SCOPED_TRACE(failing);
        dialogs().clear();
        // r2 is left out so that its missing template plays no part in the messages.
        select({"r1", "r3"});
        if (failing <= 4) {
            exportTo(target,
                     [failing](Db::Connection& package) { package.failStatement(failing); });
        } else {
            // The limit is the size of the file at templatePath(), so a copy of it still fits and
            // growth beyond it fails. The object has to stay alive across the export.
            const DiskFull full(rlim_t(QFileInfo(DataExchange::templatePath()).size()));
            exportTo(target);
        }
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message told = dialogs().messages().first();
        EXPECT_EQ(told.title, QStringLiteral("Export Failed"));
        EXPECT_EQ(told.icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(target)))
            << told.text.toStdString();
        // Both checks are needed: the bytes show that the old package survived, the listing that
        // no half-written one lies beside it under another name.
        EXPECT_EQ(packageFileBytes(target), QByteArray("last term's package"));
        EXPECT_EQ(homeFiles(), QStringList{QStringLiteral("belts.kvr")});
    }
}

TEST_F(PackageExportTest, CancelWritesNothingAndTheLibraryMenuRunsTheExport)
{
    select({"r1"});
    exportTo(QString());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(homeFiles(), QStringList());

    Reports::registerWindows();
    // The function is copied out, and the registrations are then taken back before an assertion
    // can leave the test, so tests that run later in the process do not meet them. The copy
    // outlives resetServices().
    const auto exportreports = menus::services().exportreports;
    WindowFactory::unregisterKind(ReportKind);
    ExtractWriters::unregisterAll();
    menus::resetServices();
    StartupHooks::hooks().installHomeFiles = nullptr;
    ASSERT_TRUE(bool(exportreports));
    dialogs().answerFile(homeFile(QStringLiteral("menu.kvr")));
    // r1 is still selected from the start of the test; the cancelled export has not used it up.
    exportreports(&tree);
    EXPECT_EQ(dialogs().messages().first().text, QStringLiteral("1 report exported"));
    EXPECT_TRUE(QFileInfo::exists(homeFile(QStringLiteral("menu.kvr"))));
}

} // namespace
