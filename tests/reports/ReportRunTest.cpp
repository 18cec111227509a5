// Running a stored report from the window it is run for: which rows run, the template found in
// the reports folder, the prompt, the three destinations and the errors of a run, extracts that
// can only read, the destination kinds and icons, the Print menus' report list and a printed
// list.
#include "reports/ui/ReportRun.h"

#include "core/ui/ReportParameters.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "reports/ExtractWriters.h"
#include "reports/reporting.h"
#include "reports/ui/ReportsWindows.h"
#include "tests/reports/PreviewFixture.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <utility>

namespace {

// %1 takes the path the printer writes to. The table location has to equal the name of the
// extract, Member List, and the formula puts "member " before each name, so a row with the name
// Ann prints as member Ann.
const char* const kRollTemplate = R"T(<report format="talvora-report" title="Roll" rows="members">
  <page paper="A5" printer="%1"/>
  <table name="members" location="Member List"/>
  <detail height="6"><formula value="&quot;member &quot; &amp; members.name" width="80" height="6"/></detail>
</report>)T";

} // namespace

// A window reports are run from: every criterion holds, and it counts the refills of the
// attendance matrix it was asked for.
class RunCaller : public QWidget, public ReportParameterSource, public AttendanceMatrixSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource AttendanceMatrixSource)
public:
    // Supplies the condition for each KVPARAM in an extract; a run turns KVPARAM(Members.[k]) into
    // ((True)).
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }
    // Only counts the request and fills nothing, so a test that reads the matrix has to insert its
    // rows itself.
    void rebuildAttendMatrix() override { ++rebuilds; }
    int rebuilds = 0;
};

// The run tests store reports and extracts in the test database, call runreport and look at what
// came out: open previews, recorded messages, the printed PDF or calls to the run steps.
class ReportRunTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        printerPdf = homeFile(QStringLiteral("printed.pdf"));
        QDir().mkpath(homeFile(QStringLiteral("reports/Class Sheets")));
        // The template names printerPdf as its printer, so a direct print ends in a file that the
        // tests can read back.
        writeTemplate(QStringLiteral("Class Sheets/roll.rpt"),
                      QString::fromUtf8(kRollTemplate).arg(printerPdf));
        db().execNative("update members set [given names] = 'Ann' where k = 'NEWINSTALL'");
    }
    void TearDown() override
    {
        // The steps are program-wide and may refer to locals of the test that set them, so they
        // are cleared before anything else goes.
        reporting::runSteps() = {};
        // A preview takes its own pop-ups with it.
        QList<QPointer<QWidget>> left;
        // The previews are gathered first and deleted afterwards, since deleting changes the list
        // of top-level windows. A QPointer turns null when its window goes along with another, and
        // deleting null does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmReportPreview*>(w))
                left << w;
        for (const QPointer<QWidget>& w : left)
            delete w.data();
        PreviewFixture::TearDown();
    }

    // The name is always "Report " and the key, which is the title expected on messages. Without
    // the optional arguments the report is live, asks no prompt and has no email field.
    void addReport(const char* key, const char* file, const QVariant& deleted = {},
                   bool prompt = false, const QVariant& email = {})
    {
        db().execNative("insert into reports (db, k, name, file, prompt, email, deleted) values "
                        "('HQ', ?, ?, ?, ?, ?, ?)",
                        {QLatin1String(key), QStringLiteral("Report ") + QLatin1String(key),
                         QLatin1String(file), prompt, email, deleted});
    }
    // The key is the number of extracts plus one, so the first is HQ.t1. It stays unique as long
    // as extracts are removed all at once, as the tests that clear the table do.
    void addExtract(const char* report, const char* name, const QString& sql)
    {
        db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values "
                        "('HQ', 'HQ.t' || (select count(*) + 1 from reporttables), ?, ?, ?)",
                        {QLatin1String(report), QLatin1String(name), sql});
    }
    // Gives the extract the name the template looks up and the column name its formula reads.
    void addRoll(const char* key, const char* file = "Class Sheets\\roll.rpt")
    {
        addReport(key, file);
        addExtract(key, "Member List", "select [given names] as name from members");
    }

    // Hidden previews are left out, so a count of one means one visible window.
    static QList<frmReportPreview*> previews()
    {
        QList<frmReportPreview*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<frmReportPreview*>(w); preview && preview->isVisible())
                open << preview;
        return open;
    }
    QStringList messageLines()
    {
        QStringList lines;
        for (const Dialogs::Message& m : dialogs().messages())
            lines << m.title + " | " + m.text;
        return lines;
    }

    RunCaller caller;
    QString printerPdf;
};

// The kind follows from the end of the file name, upper and lower case apart: a.rpt is printer but
// a.RPT has no kind. An empty name is disk whatever the email, and an email field turns a.doc from
// worddoc into wordmail. A name with no dot, or only a leading one, gives delete, while sub.dir\a,
// with its dot in the folder, has no kind, like an unknown extension.
TEST_F(ReportRunTest, DestinationKindsFollowTheTemplatesExtensionAsWritten)
{
    // The shared icons, as the background window loads them at start-up.
    menus::gIconCount() = IconTheme::fillStandardIcons(menus::gIcons());
    const QVariant email = QStringLiteral("Members.[email]");
    struct Case
    {
        const char* file;
        QVariant email;
        const char* kind;
    } cases[] = {
        {"", {}, "disk"},
        {"", email, "disk"},
        {"x", {}, "delete"},
        {".rpt", {}, "delete"},
        {"a.rpt", {}, "printer"},
        {"a.RPT", {}, ""},
        {"a.doc", {}, "worddoc"},
        {"a.rtf", email, "wordmail"},
        {"a.doc", email, "wordmail"},
        {"a.eml", {}, "envelope"},
        {"a.xyz", {}, ""},
        {"sub.dir\\a", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(reporting::destkind(QLatin1String(c.file), c.email), QLatin1String(c.kind));
        EXPECT_EQ(reporting::desticonindex(QLatin1String(c.file), c.email),
                  menus::iconIndex(QLatin1String(c.kind)));
    }
    // Shows that the icons were really loaded; without them the loop would compare -1 with -1 and
    // pass.
    EXPECT_GE(reporting::desticonindex("a.rpt", {}), 0);
    EXPECT_EQ(reporting::desticonindex("a.xyz", {}), -1);
    // The field name is matched exactly, case included, and a field that is not known gives an
    // empty string. The second form has an underscore for the space.
    EXPECT_EQ(reporting::emailalias("Members.[email]"), "Member Email");
    EXPECT_EQ(reporting::emailfield("Members.[email]"), "Member_Email");
    EXPECT_EQ(reporting::emailalias("Members.[phone]"), "");
    EXPECT_EQ(reporting::emailfield("members.[EMAIL]"), "");
}

TEST_F(ReportRunTest, AKeyWithoutALiveReportDoesNothing)
{
    addRoll("HQ.gone");
    db().execNative("update reports set deleted = 45000 where k = 'HQ.gone'");
    // A key that was never stored, an empty key and a deleted report all end the run without a
    // message or a window.
    for (const char* key : {"HQ.none", "", "HQ.gone"}) {
        SCOPED_TRACE(key);
        reporting::runreport(QLatin1String(key), &caller, false);
        EXPECT_TRUE(dialogs().asked().isEmpty());
        EXPECT_TRUE(previews().isEmpty());
    }
}

TEST_F(ReportRunTest, ATemplateIsFoundAsStoredOrWithoutRegardToCaseAndPreviewsTheRows)
{
    // The first spelling has a backslash, the second a slash, and the third differs in case from
    // the folder and file on disk.
    for (const char* file :
         {"Class Sheets\\roll.rpt", "Class Sheets/roll.rpt", "class sheets\\ROLL.RPT"}) {
        SCOPED_TRACE(file);
        db().execNative("delete from reports");
        db().execNative("delete from reporttables");
        addRoll("HQ.roll", file);
        reporting::runreport("HQ.roll", &caller, false);
        EXPECT_TRUE(dialogs().asked().isEmpty()) << messageLines().join("\n").toStdString();
        const QList<frmReportPreview*> open = previews();
        ASSERT_EQ(open.size(), 1);
        EXPECT_TRUE(shownTexts(*open.first()).contains("member Ann"));
        // Deleted so that the next pass finds one preview again, not two.
        delete open.first();
    }
    EXPECT_EQ(caller.rebuilds, 0) << "no extract reads the attendance matrix";
    EXPECT_EQ(reporting::templatePath("..\\data.kvd"), "");
    EXPECT_EQ(reporting::templatePath("Class Sheets"), "") << "a folder is no template";
}

TEST_F(ReportRunTest, AnAttendanceReportHasTheCallerRefillTheMatrixFirst)
{
    addReport("HQ.sheet", "Class Sheets\\roll.rpt");
    addExtract("HQ.sheet", "Member List", "select [Given Names] as name from attendmatrix");
    // The row is for NEWINSTALL, the member named Ann, so the preview can show her although the
    // caller's refill only counts.
    db().execNative("insert into attendprint (k, class, date, attend, level) values "
                    "('NEWINSTALL', 'HQ.ct', 45611, 1, '-')");
    reporting::runreport("HQ.sheet", &caller, false);
    EXPECT_EQ(caller.rebuilds, 1);
    ASSERT_EQ(previews().size(), 1) << messageLines().join("\n").toStdString();
    EXPECT_TRUE(shownTexts(*previews().first()).contains("member Ann"));
}

TEST_F(ReportRunTest, AMissingTemplateSaysSoAndNothingElse)
{
    addRoll("HQ.lost", "Class Sheets\\lost.rpt");
    reporting::runreport("HQ.lost", &caller, false);
    EXPECT_EQ(messageLines(), QStringList{"Report Formatting Template Missing | The report format "
                                          "file 'Class Sheets\\lost.rpt' could not be found."});
    EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Information);
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(ReportRunTest, DirectPrintGoesToThePrinterWithoutPromptOrWindow)
{
    // Marked to prompt, so both runs have a prompt they could ask: the first does and is cancelled
    // by the 0 returned, the second is direct and must skip it.
    addReport("HQ.roll", "Class Sheets\\roll.rpt", {}, true);
    addExtract("HQ.roll", "Member List", "select [given names] as name from members");
    int prompts = 0;
    reporting::runSteps().prompt = [&](QWidget*, const QString&, const QString&, cReportTables&,
                                       QString&, QVariant&) {
        ++prompts;
        return 0;
    };
    // Asked for: the prompt is cancelled, and nothing comes out.
    reporting::runreport("HQ.roll", &caller, false);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(printerPdf));

    reporting::runreport("HQ.roll", &caller, true);
    EXPECT_EQ(prompts, 1) << "a direct print asked its prompt";
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_TRUE(dialogs().asked().isEmpty()) << messageLines().join("\n").toStdString();
    const QStringList pages = PdfText::pages(printerPdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().contains("member Ann"));
}

TEST_F(ReportRunTest, APromptMayChangeTheTemplateForThisRunOnly)
{
    addReport("HQ.roll", "Class Sheets\\lost.rpt", {}, true);
    addExtract("HQ.roll", "Member List", "select [given names] as name from members");
    writeTemplate("found.rpt", QString::fromUtf8(kRollTemplate).arg(printerPdf));
    reporting::runSteps().prompt = [&](QWidget* from, const QString& key, const QString& name,
                                       cReportTables& extracts, QString& file, QVariant&) {
        EXPECT_EQ(from, &caller);
        EXPECT_EQ(key, "HQ.roll");
        EXPECT_EQ(name, "Report HQ.roll");
        EXPECT_EQ(extracts.numtables(), 1);
        file = QStringLiteral("found.rpt");
        return 1;
    };
    // The stored template is missing: the run stops before the prompt.
    reporting::runreport("HQ.roll", &caller, false);
    EXPECT_EQ(dialogs().messages().size(), 1);
    dialogs().clear();

    db().execNative("update reports set file = 'Class Sheets\\roll.rpt'");
    // The file is handed to the prompt by reference, and the run continues with whatever it holds
    // afterwards. The stored template must exist all the same, as the run looks for it before
    // asking.
    reporting::runSteps().prompt = [&](QWidget*, const QString&, const QString&, cReportTables&,
                                       QString& file, QVariant&) {
        file = QStringLiteral("found.rpt");
        return 1;
    };
    reporting::runreport("HQ.roll", &caller, false);
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(db().scalarNative("select file from reports").toString(), "Class Sheets\\roll.rpt");
}

TEST_F(ReportRunTest, WordTemplatesAndExportsGoToTheirStepsOrSayWhichIsMissing)
{
    writeTemplate("letter.rtf", "{\\rtf1 Dear «name»}");
    addReport("HQ.two", "letter.rtf");
    addExtract("HQ.two", "First", "select 1 as a");
    addExtract("HQ.two", "Second", "select 2 as a");
    reporting::runreport("HQ.two", &caller, false);
    EXPECT_EQ(messageLines(), QStringList{"Merge Error | Error: You can only use a single data "
                                          "extract for merging with word and email. Merge "
                                          "Cancelled."});
    dialogs().clear();

    // One report has a Word template and the other no template at all, which sends the first to
    // the merge step and the second to the export step.
    addReport("HQ.one", "letter.rtf");
    addExtract("HQ.one", "Only", "select 'Ann' as name from members where KVPARAM(Members.[k])");
    addReport("HQ.data", "");
    addExtract("HQ.data", "Members", "select 1 as a");
    // No steps are set yet, so each run ends in a message under its report's name that tells which
    // step is missing.
    reporting::runreport("HQ.one", &caller, false);
    reporting::runreport("HQ.data", &caller, false);
    ASSERT_EQ(dialogs().messages().size(), 2);
    EXPECT_EQ(dialogs().messages()[0].title, "Report HQ.one");
    EXPECT_TRUE(dialogs().messages()[0].text.contains("the mail merge"));
    EXPECT_EQ(dialogs().messages()[1].title, "Report HQ.data");
    EXPECT_TRUE(dialogs().messages()[1].text.contains("the data export"));
    dialogs().clear();

    QStringList merged;
    // Both steps write what they were given into one list, which shows the order of the calls and
    // the arguments at the same time.
    reporting::runSteps().merge = [&](const QString& key, const QString&, const QString& path,
                                      const QString& sql, bool direct, const QVariant&) {
        merged << key + "|" + QFileInfo(path).fileName() + "|" + sql + (direct ? "|direct" : "");
    };
    reporting::runSteps().exportdata = [&](const QString& name, cReportTables& extracts,
                                           QWidget* from) {
        merged << name + QStringLiteral("|%1|").arg(extracts.numtables()) +
                      (from == &caller ? "caller" : "other");
    };
    // The direct flag is passed on to the merge, which is where the |direct at the end of the
    // first line comes from.
    reporting::runreport("HQ.one", &caller, true);
    reporting::runreport("HQ.data", &caller, false);
    EXPECT_EQ(merged, (QStringList{"HQ.one|letter.rtf|select 'Ann' as name from members where  "
                                   "((True)) |direct",
                                   "Report HQ.data|1|caller"}));
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(ReportRunTest, ARunThatFailsSaysSoUnderTheReportsNameLogsItAndLeavesNoWindow)
{
    addReport("HQ.roll", "Class Sheets\\roll.rpt");
    addExtract("HQ.roll", "Member List", "select * from attendmatrix where KVPARAM(Members.[k])");
    // This caller supplies parameters but no matrix, and the extract reads the matrix, so the run
    // has to fail.
    ParametersOnlyCaller noMatrix;
    reporting::runreport("HQ.roll", &noMatrix, false);
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message said = dialogs().messages().first();
    EXPECT_EQ(said.title, "Report HQ.roll");
    EXPECT_TRUE(said.text.startsWith("Error ")) << said.text.toStdString();
    EXPECT_TRUE(said.text.contains("reads the attendance matrix, which this window does not make"))
        << said.text.toStdString();
    EXPECT_TRUE(logText().contains("HQ.roll"));
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(ReportRunTest, AnExtractThatWouldWriteIsRefusedAndChangesNothing)
{
    const qlonglong members = db().scalarNative("select count(*) from members").toLongLong();
    // With no members to begin with, an unchanged count would prove nothing about the delete.
    ASSERT_GT(members, 0);
    // Besides a plain delete and update, the list has a select that would create a table and a
    // harmless select with a delete behind it, so the first word of the SQL is not enough to judge
    // it.
    for (const char* sql :
         {"delete from members", "update members set surname = 'X'",
          "select * into copied from members", "select 1 as a; delete from members"}) {
        SCOPED_TRACE(sql);
        db().execNative("delete from reports");
        db().execNative("delete from reporttables");
        addReport("HQ.bad", "Class Sheets\\roll.rpt");
        addExtract("HQ.bad", "Member List", QLatin1String(sql));
        reporting::runreport("HQ.bad", &caller, false);
        EXPECT_EQ(db().scalarNative("select count(*) from members").toLongLong(), members);
        EXPECT_EQ(db().scalarNative("select count(*) from members where surname = 'X'").toInt(), 0);
        // sqlite_master lists the tables of the database, so a table made by the select into would
        // be counted here.
        EXPECT_EQ(
            db().scalarNative("select count(*) from sqlite_master where name = 'copied'").toInt(),
            0);
        EXPECT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(previews().isEmpty());
        dialogs().clear();
    }
}

TEST_F(ReportRunTest, ThePrintMenusReportListHoldsLiveFoldersAndReportsPerWindowKind)
{
    db().execNative("insert into reportfolders (db, k, name, parent, deleted) values "
                    "('HQ', 'HQ.f1', 'Classes', null, null), ('HQ', 'HQ.f2', 'Sheets', 'HQ.f1', "
                    "null), ('HQ', 'HQ.f3', 'Old', null, 45000)");
    db().execNative("insert into reports (db, k, name, file, email, parent, deleted) values "
                    "('HQ', 'HQ.r1', 'Roll', 'roll.rpt', null, 'HQ.f2', null), "
                    "('HQ', 'HQ.r2', 'Letter', 'a.doc', 'Members.[email]', null, null), "
                    "('HQ', 'HQ.r3', 'Gone', 'x.rpt', null, null, 45000)");
    // Roll belongs to two window kinds and so gives two rows. Letter has none and still gives one,
    // with no kind, while Gone is dropped as deleted although it has one.
    db().execNative("insert into reportwindows (k, appliesto) values ('HQ.r1', 'student'), "
                    "('HQ.r1', 'attend'), ('HQ.r3', 'student')");
    QStringList rows;
    auto rs = db().openRecordset("select * from [report menu items]");
    for (; !rs->eof(); rs->moveNext()) {
        QStringList values;
        // A NULL is written as null to tell it from an empty string: a missing parent comes out of
        // the query as an empty string, a missing file as NULL.
        for (const char* column : {"type", "name", "k", "parentk", "file", "email", "appliesto"})
            values << rs->textOr(QLatin1String(column), QStringLiteral("null"));
        rows << values.join('|');
    }
    // The query is read without an order, so the rows are sorted before they are compared.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"Folder|Classes|HQ.f1||null|null|null",
                                 "Folder|Sheets|HQ.f2|HQ.f1|null|null|null",
                                 "Report|Letter|HQ.r2||a.doc|Members.[email]|null",
                                 "Report|Roll|HQ.r1|HQ.f2|roll.rpt|null|attend",
                                 "Report|Roll|HQ.r1|HQ.f2|roll.rpt|null|student"}));
}

TEST_F(ReportRunTest, APrintedListHasTheVisibleColumnsAndTheShownRowsInOrder)
{
    Grid grid;
    GridLevel& level = grid.headerLevel();
    level.setColumnCount(3);
    const char* captions[] = {"Surname", "Secret", "Belt"};
    for (int c = 0; c < 3; ++c)
        level.column(c).setCaption(QLatin1String(captions[c]));
    // Hidden, but filled below like the others, so that any of its text in the PDF would show up.
    level.column(1).setVisible(false);
    for (const char* name : {"Okafor", "Ito", "Zed"}) {
        const int row = grid.addRow(QLatin1String(name));
        grid.cell(row, 1).setText(QStringLiteral("hidden-") + QLatin1String(name));
        grid.cell(row, 2).setText(QStringLiteral("belt-") + QLatin1String(name));
    }
    const QString pdf = homeFile("list.pdf");
    Dialogs::PrinterChoice choice;
    choice.outputFile = pdf;
    dialogs().answerPrinter(std::nullopt);
    reporting::printlist(&grid);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "printed although the dialog was cancelled";

    dialogs().answerPrinter(choice);
    reporting::printlist(&grid);
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages.first();
    EXPECT_FALSE(text.contains("Secret"));
    EXPECT_FALSE(text.contains("hidden-"));
    // indexOf gives -1 for text that is not there. Once the header is known to be at 0 or later,
    // the strict chain below also proves that the other four were found. The search for Belt does
    // not hit the belt- cells because it minds case.
    const qsizetype header = text.indexOf("Surname"), belt = text.indexOf("Belt"),
                    first = text.indexOf("Okafor"), second = text.indexOf("Ito"),
                    third = text.indexOf("Zed");
    EXPECT_GE(header, 0);
    EXPECT_LT(header, belt);
    EXPECT_LT(belt, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_TRUE(text.contains("belt-Ito"));
}

TEST_F(ReportRunTest, TheProgramsPrintMenusRunReportsOnceTheSubsystemIsInstalled)
{
    EXPECT_FALSE(menus::commandAvailable("printlist"));
    EXPECT_FALSE(menus::commandAvailable("editreport"));
    Reports::registerWindows();
    const bool listAvailable = menus::commandAvailable("printlist");
    const bool editAvailable = menus::commandAvailable("editreport");
    // Registering the windows changes program-wide tables, so the test copies what it needs and
    // undoes the registration before it checks anything. A failed ASSERT then cannot skip the
    // undoing.
    WindowFactory::unregisterKind(ReportKind);
    ExtractWriters::unregisterAll();
    // Takes the hook out and leaves null in its place; the copy is called at the end of the test.
    const auto installHomeFiles = std::exchange(StartupHooks::hooks().installHomeFiles, nullptr);
    const auto run = menus::services().runreport;
    // -2 marks a missing service, since -1 is already the answer for a kind without an icon.
    const int icon =
        menus::services().desticonindex ? menus::services().desticonindex("a.rpt", {}) : -2;
    menus::resetServices();
    EXPECT_TRUE(listAvailable);
    EXPECT_TRUE(editAvailable);
    EXPECT_EQ(icon, menus::iconIndex("printer"));
    ASSERT_TRUE(bool(run));
    addRoll("HQ.roll");
    run("HQ.roll", &caller, caller, false);
    EXPECT_EQ(previews().size(), 1);
    // The samples a school may start from and the query model are put in its reports folder by
    // the start-up once the school's file is open, not before.
    EXPECT_FALSE(QFileInfo::exists(homeFile("reports/attendance-sheet.rpt")));
    ASSERT_TRUE(bool(installHomeFiles));
    installHomeFiles();
    EXPECT_TRUE(QFileInfo::exists(homeFile("reports/attendance-sheet.rpt")));
    EXPECT_TRUE(QFileInfo::exists(homeFile("reports/dbstruct.dbs")));
}

#include "ReportRunTest.moc"
