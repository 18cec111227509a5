// Report packages brought into another school: what lands where, the questions asked before
// anything is written, template names kept inside the reports folder, the query model's version
// rule, and a failed import that leaves the school as it was.
#include "reports/PackageImport.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "reports/PackageExport.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/frmReports.h"
#include "tests/support/FileOpenWatch.h"
#include "tests/support/PaintedText.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <tuple>

namespace {

// Reads whichever school the shared connection is on at the time of the call. A null shows as a
// dash and an empty string as nothing, so `HQ.12|Members||-` means an empty file name and a null
// parent.
QString importRows(const QString& sql, const QVariantList& params = {})
{
    auto rows = DBCalls::gConn().openNative(sql, params);
    QStringList shown;
    for (; !rows->eof(); rows->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rows->fieldCount(); ++i)
            cells << (rows->value(i).isNull() ? QStringLiteral("-") : rows->value(i).toString());
        shown << cells.join(QLatin1Char('|'));
    }
    return shown.join(QLatin1Char(';'));
}

// Makes missing folders and replaces the content of an existing file. Comparing the written count
// with the size catches a short write as well as an error, which gives -1.
bool writeImportFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file reads as an empty array, so where absence is the point the tests ask
// QFileInfo::exists instead.
QByteArray importFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// SetUp fills school A and exports its two reports to `package`. atSchoolB() then moves the shared
// connection to a new database, and importPackage() brings the package in there. Tests that alter
// the package do so through a short-lived connection of their own, closed before the import reads
// the file.
class PackageImportTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        package = homeFile(QStringLiteral("belts.kvr"));
        ASSERT_TRUE(QueryModelInstall::installIfMissing());
        // School A: Belts > Juniors > Roll (a template, two window kinds) and Members at the top.
        db().execScript(QStringLiteral(
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.1','Belts',null);"
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.2','Juniors','HQ.1');"
            "insert into reports (db,k,name,file,parent) values ('HQ','HQ.11','Roll','roll.rpt',"
            "'HQ.2');"
            "insert into reports (db,k,name,file,parent) values ('HQ','HQ.12','Members','',null);"
            "insert into reporttables (db,k,reportk,tablename,sql) values ('HQ','HQ.21','HQ.11',"
            "'roll','select * from members');"
            "insert into reporttables (db,k,reportk,tablename,sql) values ('HQ','HQ.22','HQ.12',"
            "'members','select k from members');"
            "insert into reportwindows (k,appliesto) values ('HQ.11','student');"
            "insert into reportwindows (k,appliesto) values ('HQ.11','attend');"
            "insert into reportwindows (k,appliesto) values ('HQ.12','venue');"));
        // The template has to be on disk before the export below, which takes its bytes into the
        // package.
        ASSERT_TRUE(writeImportFile(reportsFile("roll.rpt"), templateBytes));
        const int belts = tree.addRow(QStringLiteral("Belts"));
        mark(belts, "folder", "HQ.1");
        const int juniors = tree.addChildRow(belts, QStringLiteral("Juniors"));
        mark(juniors, "folder", "HQ.2");
        const int roll =
            tree.addChildRow(tree.rowOfId(tree.rowId(juniors)), QStringLiteral("Roll"));
        mark(roll, "report", "HQ.11");
        const int members = tree.addRow(QStringLiteral("Members"));
        mark(members, "report", "HQ.12");
        // Only the two reports are selected; Belts and Juniors get into the package as the folders
        // above Roll.
        for (int row = 0; row < tree.rowCount(); ++row)
            if (tree.text(row, QStringLiteral("is")) == QLatin1String("report"))
                tree.setRowSelected(row, true);
        dialogs().answerFile(package);
        DataExchange::exportreports(tree);
        ASSERT_TRUE(QFileInfo::exists(package));
        // Drops the message of the export, so that the tests count only what the import says.
        dialogs().clear();
    }
    void TearDown() override
    {
        // Back to school A's file and site code for the fixture to close.
        DBCalls::gConn().close();
        // databasePath() is school A's file. The reopening also does for tests that never left
        // school A, and it must come before the base class tears down.
        DBCalls::gConn().open(databasePath(), false);
        DBCalls::setDB(siteCode());
        SchemaTest::TearDown();
    }

    void mark(int row, const char* is, const char* k)
    {
        tree.setValue(row, QStringLiteral("is"), QLatin1String(is));
        tree.setValue(row, QStringLiteral("k"), QLatin1String(k));
    }
    QString reportsFile(const char* name) const
    {
        return homeFile(QStringLiteral("reports/") + QLatin1String(name));
    }

    // School B: a new database of its own with the site code "BB", its reports folder without
    // school A's template.
    void atSchoolB()
    {
        // The same connection object is closed and reopened on the other file, so code that goes
        // through DBCalls::gConn() follows to school B without being told.
        DBCalls::gConn().close();
        const QString b = homeFile(QStringLiteral("b.kvd"));
        // QFile::copy does not overwrite, so this method can run only once in a test.
        ASSERT_TRUE(QFile::copy(templatePath(), b));
        // The copy takes over the permissions of the template, which may be read-only, and the
        // import has to write to it.
        QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);
        DBCalls::gConn().open(b, false);
        DBCalls::setDB(QStringLiteral("BB"));
        // Both schools share one home folder. Left in place, school A's file would count as a
        // template already here, and the import would keep it instead of writing the package's.
        QFile::remove(reportsFile("roll.rpt"));
    }

    // Runs the import as the library's command does, answering the Open dialog.
    QString importPackage(const QString& path, std::initializer_list<Dialogs::Button> then = {})
    {
        // The answers are queued ahead in the order they will be asked for: first the file, then
        // the buttons for the questions.
        dialogs().answerFile(path);
        for (const Dialogs::Button answer : then)
            dialogs().answer(answer);
        refills = 0;
        libraryTree.clear();
        // The callback plays the library's refill: it empties the grid and lists the live reports
        // anew. A selection made before it would be lost, so the import has to select its reports
        // after calling it.
        DataExchange::importreports(libraryTree, [this] {
            ++refills;
            libraryTree.clear();
            auto rows = DBCalls::gConn().openNative(
                QStringLiteral("select k, parent from reports where deleted is null order by k"));
            for (; !rows->eof(); rows->moveNext()) {
                const int row = libraryTree.addRow(rows->value(0).toString());
                libraryTree.setValue(row, QStringLiteral("is"), QStringLiteral("report"));
                libraryTree.setValue(row, QStringLiteral("k"), rows->value(0));
            }
        });
        // The result is the last message, after the questions. The messages are not cleared here,
        // so a test that counts them or looks at the first one clears them before the call.
        const QList<Dialogs::Message> messages = dialogs().messages();
        return messages.isEmpty()
                   ? QString()
                   : messages.last().title + QStringLiteral(": ") + messages.last().text;
    }

    qint64 count(const char* sql) { return db().scalarNative(QLatin1String(sql)).toLongLong(); }

    const QByteArray templateBytes = QByteArrayLiteral("<report format=\"talvora-report\"/>");
    QString package; // in the test's own home folder, known once SetUp has made it
    // Keeps school A's selection, so a test can export a second time after changing the tables.
    // libraryTree, in contrast, is rebuilt by the imports.
    Grid tree;
    Grid libraryTree;
    int refills = 0;
};

// The site code changes from HQ to BB, while the keys stay as they were in school A. That is what
// lets a later import of the same package find its rows again.
TEST_F(PackageImportTest, ARoundTripBringsFoldersReportsExtractsWindowsAndTheTemplate)
{
    atSchoolB();
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
    EXPECT_EQ(dialogs().messages().size(), 1) << "nothing was asked";
    EXPECT_EQ(importRows("select db, k, name, parent from reportfolders order by k"),
              QStringLiteral("BB|HQ.1|Belts|-;BB|HQ.2|Juniors|HQ.1"));
    // Read from the left, the first row has the file roll.rpt, the parent HQ.2, the import mark 1,
    // prompt 0 and a null email.
    EXPECT_EQ(importRows("select db, k, name, file, parent, imported, prompt, email from reports "
                         "order by k"),
              QStringLiteral("BB|HQ.11|Roll|roll.rpt|HQ.2|1|0|-;BB|HQ.12|Members||-|1|0|-"));
    EXPECT_EQ(importRows("select db, k, reportk, tablename, sql from reporttables order by k"),
              QStringLiteral("BB|HQ.21|HQ.11|roll|select * from members;"
                             "BB|HQ.22|HQ.12|members|select k from members"));
    EXPECT_EQ(importRows("select k, appliesto from reportwindows order by k, appliesto"),
              QStringLiteral("HQ.11|attend;HQ.11|student;HQ.12|venue"));
    EXPECT_EQ(importFileBytes(reportsFile("roll.rpt")), templateBytes);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(libraryTree.selectedCount(), 2) << "the imported reports are selected";
    // A transaction left open would take in whatever is written next on this connection.
    EXPECT_FALSE(db().inTransaction());
}

// A live report with the import mark 0 counts as the user's own and is asked about. The deleted
// Roll also has the mark 0 but comes back without a question, so just one question is expected.
TEST_F(PackageImportTest, RowsAlreadyHereAreRestoredReplacedOrAskedAboutFirst)
{
    atSchoolB();
    // Roll was deleted here; Members was written here under the package's key, with an extract
    // of its own and its own Print menus.
    db().execScript(QStringLiteral(
        "insert into reportfolders (db,k,name,parent) values ('BB','BB.5','Mine',null);"
        "insert into reports (db,k,name,file,parent,imported,deleted) values ('BB','HQ.11',"
        "'Old roll','',null,0,45000);"
        "insert into reports (db,k,name,file,parent,imported) values ('BB','HQ.12','Our members',"
        "'',null,0);"
        "insert into reporttables (db,k,reportk,tablename,sql) values ('BB','BB.30','HQ.12',"
        "'ours','select 1');"));
    struct Answer
    {
        const char* name;
        Dialogs::Button answer;
        const char* completed;
        const char* members; // name|imported|extracts|windows
        const char* roll;    // name|parent|deleted|imported
    };
    // The order matters. No leaves the mark of Members at 0, so the question comes again in the
    // second round; Yes sets it to 1, and after that nothing is left to ask.
    const Answer answers[] = {
        {"No keeps ours", Dialogs::No, "Import Completed: 1 report imported", "Our members|0|ours|",
         "Roll|HQ.2|-|1"},
        {"Yes takes theirs", Dialogs::Yes, "Import Completed: 2 reports imported",
         "Members|1|members|venue", "Roll|BB.5|-|1"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        dialogs().clear();
        EXPECT_EQ(importPackage(package, {a.answer}), QLatin1String(a.completed));
        // One question and one result, so first() is the question and the text importPackage
        // returned is the result.
        ASSERT_EQ(dialogs().messages().size(), 2);
        const Dialogs::Message question = dialogs().messages().first();
        EXPECT_EQ(question.title, QStringLiteral("Confirm Overwrite"));
        EXPECT_EQ(question.text,
                  QStringLiteral("This import file contains a replacement for the 'Our members' "
                                 "report you wrote. Are you sure you want to overwrite your "
                                 "version?"));
        EXPECT_EQ(question.icon, Dialogs::Icon::Question);
        // group_concat gives null when there are no rows, and joining a null makes the whole
        // string null, hence the ifnull around the windows. Rows are not filtered by `deleted`, so
        // after Yes the extract 'ours' must really be gone from the report.
        EXPECT_EQ(importRows("select name || '|' || imported || '|' || (select group_concat("
                             "tablename) from reporttables where reportk='HQ.12') || '|' || "
                             "ifnull((select group_concat(appliesto) from reportwindows where "
                             "k='HQ.12'), '') from reports where k='HQ.12'"),
                  QLatin1String(a.members));
        // The deleted report comes back in the package's folder with the package's name; moved
        // after that first import, it stays where the user put it.
        EXPECT_EQ(importRows("select name, parent, deleted, imported from reports where "
                             "k='HQ.11'"),
                  QLatin1String(a.roll));
        // Puts Roll into the user's folder after the check, so the next import has a move to
        // respect.
        db().execNative("update reports set parent='BB.5' where k='HQ.11'");
    }
    EXPECT_EQ(importRows("select parent from reports where k='HQ.11'"), QStringLiteral("BB.5"));

    // A third time nothing is asked: both now carry the import mark.
    dialogs().clear();
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(importRows("select parent from reports where k='HQ.11'"), QStringLiteral("BB.5"));
}

TEST_F(PackageImportTest, TemplatesAreWrittenOnlyInsideTheReportsFolderAndNeverOverAFile)
{
    {
        Db::Connection edit;
        edit.open(package, false);
        // Has to run before the next update, which changes the key that this one looks for.
        edit.execNative("update reports set reportfile=? where k='HQ.12'", {templateBytes});
        // Keys and names as a hostile package might carry them, bound as plain text.
        edit.execNative("update reports set k=?, file='../evil.rpt' where k='HQ.12'",
                        {QStringLiteral("x'); delete from reports; --")});
        // An absolute path, an ending that is refused, a name already taken in school B, and a
        // file in a subfolder with another ending that is accepted.
        for (const char* file : {"/tmp/abs.rpt", "run.sh", "keep.rpt", "Sub/new.doc"}) {
            edit.execNative("insert into reports (db, k, name, file, reportfile) values "
                            "('HQ', ?, ?, ?, ?)",
                            {QStringLiteral("HQ.x.") + QLatin1String(file), QLatin1String(file),
                             QLatin1String(file), templateBytes});
        }
    }
    atSchoolB();
    // The existing file and the subfolder must be there first: the import keeps the one, and it
    // does not make the other by itself.
    ASSERT_TRUE(writeImportFile(reportsFile("keep.rpt"), "ours"));
    QDir().mkpath(reportsFile("Sub"));
    const QString completed = importPackage(package);
    // Six are Roll, the changed Members row and the four added here. A template that is refused
    // does not keep its report out; it only turns the title into Not Completed.
    EXPECT_TRUE(completed.startsWith("Import Not Completed: 6 reports imported"))
        << completed.toStdString();
    for (const char* skipped : {"../evil.rpt", "/tmp/abs.rpt", "run.sh"})
        EXPECT_TRUE(completed.contains(
            QStringLiteral("the template %1 of the report").arg(QLatin1String(skipped))))
            << skipped;
    EXPECT_TRUE(completed.contains("The report 'keep.rpt' uses the template keep.rpt already in "
                                   "the reports folder"))
        << completed.toStdString();
    EXPECT_FALSE(completed.contains("roll.rpt")) << "a template written is not mentioned";
    EXPECT_FALSE(QFileInfo::exists(homeFile(QStringLiteral("evil.rpt"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs.rpt")));
    EXPECT_FALSE(QFileInfo::exists(reportsFile("run.sh")));
    EXPECT_EQ(importFileBytes(reportsFile("keep.rpt")), QByteArray("ours"));
    EXPECT_EQ(importFileBytes(reportsFile("Sub/new.doc")), templateBytes);
    EXPECT_EQ(importFileBytes(reportsFile("roll.rpt")), templateBytes);
    // The doubled quote is SQL's way to write one quote inside a string. The key arrives exactly
    // as it was bound, and the six reports counted next show that its text was not run as a
    // statement.
    EXPECT_EQ(count("select count(*) from reports where k='x''); delete from reports; --'"), 1);
    EXPECT_EQ(count("select count(*) from reports"), 6);
}

TEST_F(PackageImportTest, AModelAsNewOrNewerThanOursCountsAsNewer)
{
    const QString versionFile = QueryModelInstall::modelPath() + QStringLiteral(".version");
    // The parts count from the left: 1.3/0 beats 1.2/9 because the second number decides before
    // the last, and 1.2/3 loses to 1.2/4 on the last. Equal versions, and two empty ones, count as
    // newer.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {" 1.2/4", "1.2/4", true}, {" 1.2/3", "1.2/4", false}, {" 2.0/0", "1.9/9", true},
        {" 1.3/0", "1.2/9", true}, {" 1.1/9", "1.2/0", false}, {"", "", true},
    };
    // Inside the loop `package` is the version text and hides the fixture's path of that name.
    for (const auto& [package, local, newer] : cases) {
        SCOPED_TRACE(std::string(package) + " against " + local);
        // The local version is read from this file at the call, so rewriting the file is enough to
        // change it.
        ASSERT_TRUE(writeImportFile(versionFile, QByteArray(local)));
        EXPECT_EQ(DataExchange::isnewerstructure(QLatin1String(package)), newer);
    }
}

// The statement that fails lies at three different depths, so the undoing is tried both with
// nothing written and with rows already in place.
TEST_F(PackageImportTest, AFailedWriteLeavesTheSchoolAndItsReportsFolderAsTheyWere)
{
    atSchoolB();
    const QByteArray model = importFileBytes(QueryModelInstall::modelPath());
    for (int failing : {1, 4, 9}) {
        SCOPED_TRACE(failing);
        dialogs().clear();
        db().failStatement(failing);
        const QString shown = importPackage(package);
        // The failure was set on the school's own connection, which the counts below use too, so
        // it is lifted first.
        db().clearFailure();
        EXPECT_TRUE(shown.startsWith("Import Failed: ")) << shown.toStdString();
        // Counts cannot be negative, so a sum of 0 means that all four tables are empty.
        EXPECT_EQ(count("select count(*) from reports") +
                      count("select count(*) from "
                            "reportfolders") +
                      count("select count(*) from reporttables") +
                      count("select count(*) from reportwindows"),
                  0);
        EXPECT_FALSE(db().inTransaction());
        // A rollback covers rows but not files, so a template already written has to be removed
        // separately.
        EXPECT_FALSE(QFileInfo::exists(reportsFile("roll.rpt")));
        EXPECT_EQ(refills, 0);
    }
    // The same school takes the package afterwards, so the failed attempts left nothing that
    // stands in the way.
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
}

// Two kinds of refusal: a file that is no database at all, and a database that has only one of the
// tables a package needs.
TEST_F(PackageImportTest, AFileThatIsNoPackageIsRefusedWithoutAChange)
{
    atSchoolB();
    const QString text = homeFile(QStringLiteral("notes.kvr"));
    ASSERT_TRUE(writeImportFile(text, "just some notes"));
    const QString empty = homeFile(QStringLiteral("empty.kvr"));
    {
        Db::Connection other;
        other.open(empty);
        other.execNative("create table reports (k text)");
    }
    for (const QString& path : {text, empty}) {
        SCOPED_TRACE(path.toStdString());
        dialogs().clear();
        const QString shown = importPackage(path);
        EXPECT_TRUE(shown.startsWith("Import Failed: ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        EXPECT_EQ(count("select count(*) from reports"), 0);
    }
    // The message lists the tables that are missing; reports is not among them, because this file
    // has it.
    EXPECT_TRUE(
        importPackage(empty).contains("reporttables, reportFolders, reportWindows, binary"));
    // Cancelling the dialog does nothing at all.
    dialogs().clear();
    dialogs().answerFile(QString());
    DataExchange::importreports(libraryTree, [this] { ++refills; });
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// Each trouble here is settled by itself and named in one closing message, and the reports still
// come in. That holds for a folder loop, an unknown folder, a template that cannot be written, a
// useless model and an extract key already taken.
TEST_F(PackageImportTest, AHostilePackageIsPlacedAsFarAsItCanAndTheMessageSaysWhatWasNot)
{
    const QByteArray modelBefore = importFileBytes(QueryModelInstall::modelPath());
    {
        Db::Connection edit;
        edit.open(package, false);
        edit.execScript(QStringLiteral(
            // Two folders that hold each other, with a report inside.
            "insert into reportFolders (db,k,name,parent) values ('HQ','HQ.7','Loop A','HQ.8');"
            "insert into reportFolders (db,k,name,parent) values ('HQ','HQ.8','Loop B','HQ.7');"
            "insert into reports (db,k,name,file,parent) values ('HQ','HQ.13','Looped','','HQ.8');"
            // A report in a folder the package does not have.
            "insert into reports (db,k,name,file,parent) values ('HQ','HQ.14','Lost','',"
            "'HQ.99');"
            // A template for a subfolder that is not there.
            "insert into reports (db,k,name,file,parent) values ('HQ','HQ.15','Nowhere',"
            "'Missing/x.rpt',null);"
            "update reports set reportfile=x'3c7265706f72742f3e' where k='HQ.15';"
            // A newer model that is no model at all.
            "update [binary] set id='structure 99.0/0', data=x'00ff00ff' "
            "where substr(id, 1, 10)='structure ';"));
    }
    atSchoolB();
    // The package's extract key is used here by a report of this school.
    db().execScript(QStringLiteral(
        "insert into reports (db,k,name,file) values ('BB','BB.5','Ours','');"
        "insert into reporttables (db,k,reportk,tablename,sql) values ('BB','HQ.21','BB.5',"
        "'ours','select 1');"));
    const QString shown = importPackage(package);
    // Five are Roll, Members, Looped, Lost and Nowhere.
    EXPECT_TRUE(shown.startsWith("Import Not Completed: 5 reports imported"))
        << shown.toStdString();
    for (const char* says :
         {"the template Missing/x.rpt of the report 'Nowhere': it could not be written",
          "the package's query model: ", "The query model you had is kept.",
          "The folders 'Loop A', 'Loop B' of the package formed a loop; 'Loop A' was put at the "
          "top of the library.",
          "The report 'Lost' was put at the top of the library: its folder is not in the package.",
          "The extract 'roll' of the report 'Roll' was given the new key BB."})
        EXPECT_TRUE(shown.contains(QLatin1String(says))) << says << "\n" << shown.toStdString();
    // Version 99.0/0 makes the package's model count as newer than the local one, so it is turned
    // down for its content and not for its age.
    EXPECT_EQ(importFileBytes(QueryModelInstall::modelPath()), modelBefore);
    // The loop is cut at one place only: HQ.7 loses its parent and HQ.8 stays inside it, so Looped
    // keeps its folder HQ.8.
    EXPECT_EQ(importRows("select k, parent from reportfolders where k in ('HQ.7','HQ.8') order by "
                         "k"),
              QStringLiteral("HQ.7|-;HQ.8|HQ.7"));
    // HQ.14 pointed at HQ.99, which is in neither the package nor the school, so its parent
    // becomes null.
    EXPECT_EQ(importRows("select k, parent from reports where k in ('HQ.13','HQ.14') order by k"),
              QStringLiteral("HQ.13|HQ.8;HQ.14|-"));
    // Ours keeps its key; the package's extract came in under a new one.
    EXPECT_EQ(importRows("select reportk, tablename from reporttables where k='HQ.21'"),
              QStringLiteral("BB.5|ours"));
    // The new key itself is not foretold, only that it starts with the site code of school B; the
    // 1 is SQL's true for the like.
    EXPECT_EQ(importRows("select k like 'BB.%', sql from reporttables where reportk='HQ.11'"),
              QStringLiteral("1|select * from members"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PackageImportTest, FoldersNestedTooDeeplyAreRefusedNamingThePackage)
{
    // Rewrites the package's folders as a single chain: with three levels HQ.f3 lies in HQ.f2, and
    // that in HQ.f1, which has no parent. The reports are moved to the top, as their old folders
    // are gone and a missing folder would be mentioned in the result.
    const auto chain = [this](int levels) {
        Db::Connection edit;
        edit.open(package, false);
        edit.execNative("delete from reportFolders");
        edit.execNative("update reports set parent=null");
        for (int i = 1; i <= levels; ++i)
            edit.execNative("insert into reportFolders (db,k,name,parent) values ('HQ',?,?,?)",
                            {QStringLiteral("HQ.f%1").arg(i), QStringLiteral("F%1").arg(i),
                             i == 1 ? QVariant() : QVariant(QStringLiteral("HQ.f%1").arg(i - 1))});
    };
    atSchoolB();
    // One level over the limit is refused and the limit itself passes, so both sides of the
    // boundary are covered.
    chain(DataExchange::MaxPackageFolderNesting + 1);
    const QString refused = importPackage(package);
    EXPECT_TRUE(refused.startsWith("Import Failed: ")) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QDir::toNativeSeparators(package)));
    EXPECT_TRUE(refused.contains("folders are nested too deeply")) << refused.toStdString();
    EXPECT_EQ(count("select count(*) from reportfolders"), 0);
    chain(DataExchange::MaxPackageFolderNesting);
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
    // Also shows that the refused attempt added nothing, since the number matches the second
    // package alone.
    EXPECT_EQ(count("select count(*) from reportfolders"), DataExchange::MaxPackageFolderNesting);
}

TEST_F(PackageImportTest, LookingAtAPackageLeavesItAndTheFilesBesideItAsTheyWere)
{
    const QByteArray journal = QByteArrayLiteral("a journal left by a writer that stopped");
    // SQLite takes a file of this name for the rollback journal of the database beside it, and an
    // ordinary open could play it back or delete it. The package must therefore be read in a way
    // that leaves its neighbour alone.
    ASSERT_TRUE(writeImportFile(package + QStringLiteral("-journal"), journal));
    const QByteArray bytes = importFileBytes(package);
    atSchoolB();
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
    EXPECT_EQ(importFileBytes(package), bytes);
    EXPECT_EQ(importFileBytes(package + QStringLiteral("-journal")), journal);
}

TEST_F(PackageImportTest, TheDeliveredModelCanBePutBackOverADamagedOne)
{
    const QString model = QueryModelInstall::modelPath();
    ASSERT_TRUE(writeImportFile(model, "damaged"));
    // The restore asks before it overwrites, and No must leave even a damaged model as it is.
    dialogs().answer(Dialogs::No);
    QueryModelInstall::restoreDelivered();
    EXPECT_EQ(importFileBytes(model), QByteArray("damaged"));
    dialogs().answer(Dialogs::Yes);
    QueryModelInstall::restoreDelivered();
    EXPECT_EQ(importFileBytes(model), QueryModelInstall::deliveredModel());
    // The version file has to go back together with the model, because isnewerstructure compares a
    // package against that file.
    EXPECT_EQ(importFileBytes(model + QStringLiteral(".version")),
              QueryModelInstall::deliveredVersion());
    EXPECT_EQ(dialogs().messages().last().text,
              QStringLiteral("The delivered query model is in place again."));
}

TEST_F(PackageImportTest, OpeningTheParentsOfAnImportedReportOpensTheWholeChainOnly)
{
    Grid library;
    const int a = library.addRow(QStringLiteral("A"));
    const int b = library.addChildRow(a, QStringLiteral("B"));
    library.addChildRow(library.rowOfId(library.rowId(b)), QStringLiteral("report"));
    const int c = library.addRow(QStringLiteral("C"));
    library.addChildRow(library.rowOfId(library.rowId(c)), QStringLiteral("other"));
    // The rows are A 0, B 1, report 2, C 3 and other 4, so the call gets B's row. It opens that
    // row and climbs to A, while C, which is not above the report, stays closed.
    DataExchange::expandparents(library, library.parentRow(2));
    EXPECT_TRUE(library.isExpanded(0));
    EXPECT_TRUE(library.isExpanded(1));
    EXPECT_FALSE(library.isExpanded(library.rowOfId(library.rowId(c))));
}

TEST_F(PackageImportTest, AnImportedExtractThatWritesIsRefusedWhenItRuns)
{
    {
        Db::Connection edit;
        edit.open(package, false);
        // The import stores an extract's SQL as it stands, whatever it does; the refusal comes
        // only when the text is opened through openReadOnly.
        edit.execNative("update reporttables set sql='delete from members' where k='HQ.22'");
    }
    atSchoolB();
    EXPECT_EQ(importPackage(package), QStringLiteral("Import Completed: 2 reports imported"));
    const QString sql =
        db().scalarNative("select sql from reporttables where k='HQ.22'").toString();
    EXPECT_EQ(sql, QStringLiteral("delete from members"));
    // Gives the delete something to remove. The exception alone would not show whether the
    // statement had already run, but the row that is still there does.
    db().execNative("insert into members (db, k) values ('BB', 'BB.m1')");
    EXPECT_THROW(Db::openReadOnly(db(), sql), talvora::Error);
    EXPECT_EQ(count("select count(*) from members where k='BB.m1'"), 1);
}

TEST_F(PackageImportTest, RowsThatLookLikeMarkupAreStoredAndListedAsTyped)
{
    // The report name below points an image tag at this file. If some widget took the name for
    // rich text, Qt would try to load the picture, and the watch would count an open.
    const QString watched = homeFile(QStringLiteral("watched.png"));
    ASSERT_TRUE(writeImportFile(watched, QByteArray()));
    // Besides the tags, the name holds U+202E, which turns the direction of the text after it and
    // has to survive the round trip as well.
    const QString folder = QStringLiteral("<b>Belts</b> \u202Estlub");
    const QString report = QStringLiteral("<img src=\"%1\"> Roll {\\b x}\\par").arg(watched);
    const QString longName = QStringLiteral("Members ") + QString(100000, QLatin1Char('m'));
    const QString table = QStringLiteral("<i>roll</i> &amp;");
    // Only the tables are changed. The grid still shows the old names, but its keys are the same,
    // so the second export takes the new names from the database.
    db().execNative("update reportfolders set name = ? where k = 'HQ.1'", {folder});
    db().execNative("update reports set name = ? where k = 'HQ.11'", {report});
    db().execNative("update reports set name = ? where k = 'HQ.12'", {longName});
    db().execNative("update reporttables set tablename = ? where k = 'HQ.21'", {table});
    const QString marked = homeFile(QStringLiteral("marked.kvr"));
    dialogs().answerFile(marked);
    DataExchange::exportreports(tree);
    dialogs().clear();

    atSchoolB();
    // Set up after the file has been written and before the import, so it covers both the import
    // and the drawing of the library.
    FileOpenWatch watch(watched);
    EXPECT_EQ(importPackage(marked), QStringLiteral("Import Completed: 2 reports imported"));
    const auto stored = [this](const char* sql) { return db().scalarNative(sql).toString(); };
    EXPECT_EQ(stored("select name from reportfolders where k = 'HQ.1'"), folder);
    EXPECT_EQ(stored("select name from reports where k = 'HQ.11'"), report);
    EXPECT_EQ(stored("select name from reports where k = 'HQ.12'"), longName);
    EXPECT_EQ(stored("select tablename from reporttables where k = 'HQ.21'"), table);

    // The library lists them as typed, drawn as their own characters.
    frmReports library;
    library.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
    Grid& listed = library.grid();
    // Opening a row can bring more rows into view, so rowCount() is asked again on each turn.
    // Children follow their parent, so nested folders are reached in the same pass.
    for (int row = 0; row < listed.rowCount(); ++row)
        if (listed.childCount(row) > 0)
            listed.setExpanded(row, true);
    listed.refresh();
    // Lets the pending repaints run before the texts are read and the viewport is drawn.
    QCoreApplication::processEvents();
    QStringList names;
    // This is the text the list holds for a cell, in full. What gets painted is looked at
    // separately below, since it may be cut to the width of the column.
    for (int row = 0; row < listed.rowCount(); ++row)
        names << listed.cellView(row, 0).text;
    for (const QString& name : {folder, report, longName})
        EXPECT_TRUE(names.contains(name)) << name.left(40).toStdString();
    QString drawn;
    for (const PaintedPiece& piece : PaintedText::of(*library.list()->viewport()))
        drawn += piece.text;
    for (const QString& start : {QStringLiteral("<b>Belts</b>"), QStringLiteral("<img src=")})
        EXPECT_TRUE(drawn.contains(start)) << drawn.toStdString();
    // The long name has more than 100000 characters, so drawing it whole would go far past this
    // bound for the entire viewport.
    EXPECT_LT(drawn.size(), 2000) << "no more of the long name is drawn than shows";
    EXPECT_EQ(watch.opens(), 0);
}
