// The report preview: tables bound to extracts, art and pictures; set-up errors; printer
// settings per report, computer and user; the printer dialog with and without Shift; direct
// printing; the toolbar's print, printer set-up and export; the print dialog's paper laying the
// printed pages out; two previews side by side.
#include "PreviewFixture.h"
#include "core/Dialogs.h"
#include "core/RoutinesKeyboard.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/report/ReportError.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/ReportRun.h"
#include "tests/reports/MarkedUpNames.h"
#include "tests/support/PdfText.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileInfo>
#include <QHostInfo>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>

namespace {

// The layout most of the tests set up; %1 takes the file that stands as the report's printer.
// "members" and the sub-report's "Staff List" carry a location that differs from their name, while
// "art" and "pictures" carry none, so the ways of finding a table's data meet in one report. Each
// detail puts a word of its own before the value, so a painted "coach Sam" shows which table fed
// it.
const char* const kBinding = R"T(<report format="talvora-report" title="Binding" rows="members">
  <page paper="A5" printer="%1"/>
  <table name="members" location="Member List"/>
  <table name="art"/>
  <table name="pictures"/>
  <detail height="6"><formula value="&quot;member &quot; &amp; members.name" width="80" height="6"/></detail>
  <reportFooter height="1">
    <subreport name="Staff" rows="Staff List">
      <table name="Staff List" location="Old Staff"/>
      <detail height="6"><formula value="&quot;coach &quot; &amp; [Staff List].name" width="80" height="6"/></detail>
    </subreport>
    <subreport name="Arts" rows="art">
      <table name="art"/>
      <detail height="6"><formula value="&quot;art &quot; &amp; art.name" width="80" height="6"/></detail>
    </subreport>
    <subreport name="Pictures" rows="pictures">
      <table name="pictures"/>
      <detail height="6"><formula value="&quot;picture &quot; &amp; pictures.title" width="80" height="6"/></detail>
    </subreport>
  </reportFooter>
</report>)T";

// Adds rows, two printer files and the binding template to the base fixture. A printer here is a
// PDF path, so a test sees where a report was printed by which file exists.
class Preview : public PreviewFixture
{
protected:
    void SetUp() override
    {
        // Comes first: the base opens the log, sets the user to "HQ.7" and makes the reports
        // folder that writeTemplate() needs.
        PreviewFixture::SetUp();
        // Of the three rows only Karate may be painted: Judo has display 0 and Boxing has a value
        // in deleted.
        db().execNative(QStringLiteral(
            "insert into art (k, name, display, deleted) values ('a1', 'Karate', 1, null),"
            " ('a2', 'Judo', 0, null), ('a3', 'Boxing', 1, 45000)"));
        // Logo is live and Old is deleted, so one picture is left to show.
        db().execNative(QStringLiteral("insert into pictures (k, title, deleted) values ('p1', "
                                       "'Logo', null), ('p2', 'Old', 45000)"));
        templatePdf = homeFile(QStringLiteral("template-printer.pdf"));
        otherPdf = homeFile(QStringLiteral("chosen-printer.pdf"));
        templatePath = writeTemplate(QStringLiteral("binding.rpt"),
                                     QString::fromUtf8(kBinding).arg(templatePdf));
    }

    // "members" is a decoy: the table of that name has the location "Member List", so "Wrong"
    // would be painted if the name were tried before the location. There is no extract called "Old
    // Staff", so the staff table can only be bound through its name, "Staff List".
    static std::shared_ptr<cReportTables> school()
    {
        return extracts({{"members", "select 'Wrong' as name"},
                         {"Member List", "select 'Ann' as name union all select 'Ben'"},
                         {"Staff List", "select 'Sam' as name"}});
    }

    // A preview set up for report "HQ.1"; null when set-up returned false.
    std::unique_ptr<frmReportPreview> run(bool direct,
                                          std::shared_ptr<cReportTables> tables = school())
    {
        // A null result covers three outcomes: a set-up that failed, a cancelled printer dialog,
        // and a direct print that went through without leaving a window. Tests tell them apart by
        // the dialogs recorded and the files written.
        auto preview = std::make_unique<frmReportPreview>();
        bool directPrint = direct;
        if (!preview->setup(QStringLiteral("HQ.1"), QStringLiteral("Binding"), templatePath, tables,
                            directPrint))
            return nullptr;
        return preview;
    }

    // A5 is also the binding template's paper, so for that report the choice differs from the
    // dialog's start in its output file, not in its paper size.
    Dialogs::PrinterChoice chosen(const QString& file) const
    {
        Dialogs::PrinterChoice choice;
        choice.outputFile = file;
        choice.pageSize = int(QPageSize::A5);
        return choice;
    }

    // Counts the rows of every report, computer and user, so a row stored under a wrong key is
    // counted too.
    int storedRows()
    {
        return db().scalarNative(QStringLiteral("select count(*) from printersettings")).toInt();
    }

    // run() opens templatePath, so a test can put another template there before calling it, as the
    // landscape test does.
    QString templatePdf, otherPdf, templatePath;
};

TEST_F(Preview, TablesAreBoundByLocationThenNameAndArtAndPicturesToShownLiveRows)
{
    const auto preview = run(false);
    ASSERT_TRUE(preview);
    // The whole list is compared, so this also proves that "Wrong", Judo, Boxing and Old are
    // absent. The members come first, then the footer's sub-reports in the order of the template.
    EXPECT_EQ(shownTexts(*preview),
              (QStringList{"member Ann", "member Ben", "coach Sam", "art Karate", "picture Logo"}));
    EXPECT_TRUE(dialogs().asked().isEmpty());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Binding"));
    EXPECT_FALSE(preview->isVisible()) << "the caller shows it";
}

TEST_F(Preview, MissingExtractsAreNamedOnceWithTheirColumnsAndNothingIsRead)
{
    // The first case supplies the members and lacks only the staff; the second has one extract
    // that matches nothing, so both are lacking. The message names a missing extract by the
    // table's location, "Old Staff", and not by its name, "Staff List".
    const struct
    {
        const char* what;
        std::shared_ptr<cReportTables> tables;
        const char* lacking;
    } cases[] = {
        {"a sub-report's extract", extracts({{"Member List", "select 'Ann' as name"}}),
         "a data extract that the report does not have:\n\n\"Old Staff\", with the columns "
         "name\n\n"},
        {"both", extracts({{"Other", "select 'Ann' as name"}}),
         "2 data extracts that the report does not have:\n\n\"Member List\", with the columns "
         "name\n\"Old Staff\", with the columns name\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's message, without which the count of one below would fail in
        // the second case.
        dialogs().clear();
        EXPECT_FALSE(run(false, c.tables));
        const auto messages = dialogs().messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, QStringLiteral("Missing extract"));
        // Only the beginning is compared; whatever the message says after the list of extracts is
        // left open.
        EXPECT_TRUE(messages[0].text.startsWith(
            QStringLiteral("The report \"Binding\" cannot be printed: its layout reads ") +
            QLatin1String(c.lacking)))
            << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].icon, Dialogs::Icon::Warning);
    }
    // Read after both cases: a missing extract must not be logged as a set-up that failed. The "2
    // data extracts" line comes from the second case.
    EXPECT_FALSE(logText().contains("could not be set up")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("lacks 2 data extracts")) << logText().toStdString();
}

TEST_F(Preview, SetUpErrorsShowTheirNumberAndEndTheSetUp)
{
    // The three cases fail at different points: reading the template, finding it, and running an
    // extract's SQL. Each expects its own number in the title.
    const struct
    {
        const char* what;
        QString file;
        std::shared_ptr<cReportTables> tables;
        int code;
    } cases[] = {
        {"a template that is not one",
         writeTemplate(QStringLiteral("old.rpt"), QStringLiteral("\xd0\xcf binary")), school(),
         Report::NotATemplate},
        {"a missing template", homeFile(QStringLiteral("reports/none.rpt")), school(),
         Report::TemplateMissing},
        {"an extract whose SQL fails", templatePath,
         extracts({{"Member List", "select nothing from nowhere"}}),
         1}, // the database's own number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        // run() is not used here because it opens templatePath, while each case brings its own
        // file.
        frmReportPreview preview;
        bool direct = false;
        EXPECT_FALSE(preview.setup(QStringLiteral("HQ.1"), QStringLiteral("Binding"), c.file,
                                   c.tables, direct));
        ASSERT_FALSE(dialogs().messages().isEmpty());
        // Only the last message is compared. In the SQL case the staff extract is lacking as well,
        // yet the database's error has to be the one that ends the set-up.
        const auto last = dialogs().messages().last();
        EXPECT_EQ(last.title, QStringLiteral("Error %1").arg(c.code));
        EXPECT_EQ(last.icon, Dialogs::Icon::Critical);
    }
}

TEST_F(Preview, PrinterSettingsAreKeptPerReportComputerAndUserAndStoredOnce)
{
    Report::Report report = Report::Report::open(templatePath);
    cPrinterSettings mine;
    mine.initialize(QStringLiteral("HQ.1"), QStringLiteral("HQ.7"), QStringLiteral("desk-1"));
    // Nothing is stored yet for this report, user and computer.
    EXPECT_FALSE(mine.valid());
    // A printer name with an apostrophe goes in and out unchanged.
    Dialogs::PrinterChoice odd;
    // Pasted into a statement, this text would end its quoted string early. The lookup below
    // expects it back letter for letter, and the count of art rows shows that it stayed plain
    // data.
    odd.printerName = QStringLiteral("Ann's Printer'); drop table art; --");
    odd.orientation = int(QPageLayout::Landscape);
    odd.pageSize = int(QPageSize::Letter);
    odd.paperSource = 3;
    odd.duplex = 2;
    // The first pass inserts the row and the second updates it, so the lookups below must find the
    // values of odd and not those of otherPdf.
    for (const auto& choice : {chosen(otherPdf), odd}) {
        // Answers are queued before the call, because the dialog and the question are both
        // answered while changePrinterSettings() runs. Its last argument, true, opens the dialog
        // without Shift.
        dialogs().answerPrinter(choice);
        dialogs().answer(Dialogs::Yes);
        EXPECT_EQ(mine.changePrinterSettings(nullptr, report, true),
                  cPrinterSettings::StoredDefault);
    }
    EXPECT_EQ(storedRows(), 1) << "the second store updated the row";
    // One row matches the stored key; each of the others changes a single part of it (user,
    // computer, report), so a part left out of the search would show as a false find.
    const struct
    {
        const char* report;
        const char* host;
        const char* user;
        bool found;
    } lookups[] = {{"HQ.1", "desk-1", "HQ.7", true},
                   {"HQ.1", "desk-1", "HQ.8", false},
                   {"HQ.1", "desk-2", "HQ.7", false},
                   {"HQ.2", "desk-1", "HQ.7", false}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.user);
        // A new object for each lookup, so the values compared are read from the database and not
        // left over from mine.
        cPrinterSettings settings;
        // The order differs from the table above: initialize() takes the report, the user and then
        // the computer.
        settings.initialize(QString::fromUtf8(l.report), QString::fromUtf8(l.user),
                            QString::fromUtf8(l.host));
        EXPECT_EQ(settings.valid(), l.found);
        if (l.found) {
            EXPECT_EQ(settings.DeviceName, odd.printerName);
            EXPECT_EQ(settings.port, QStringLiteral("0"));
            EXPECT_EQ(settings.PaperOrientation, long(QPageLayout::Landscape));
            EXPECT_EQ(settings.PaperSize, long(QPageSize::Letter));
            EXPECT_EQ(settings.PaperSource, 3);
            EXPECT_EQ(settings.PrinterDuplex, 2);
            EXPECT_EQ(settings.instructork(), QStringLiteral("HQ.7"));
            EXPECT_EQ(settings.host(), QStringLiteral("desk-1"));
        }
    }
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from art")).toInt(), 3);
    // That printer does not exist here: the template's printer stays.
    cPrinterSettings stored;
    stored.initialize(QStringLiteral("HQ.1"), QStringLiteral("HQ.7"), QStringLiteral("desk-1"));
    // Opened anew because the dialog's answers above were put into the first report's page set-up.
    Report::Report fresh = Report::Report::open(templatePath);
    stored.apply(fresh);
    EXPECT_EQ(fresh.pageSetup().printer, templatePdf);
}

TEST_F(Preview, ThePrinterDialogsOutcomesGiveTheirResults)
{
    // The five ways through the dialog. A cancel and an unchanged OK both return Unchanged, so
    // only the cancelled flag tells them apart. "Changed, No" moves this report to the other
    // printer but stores no row; "changed, Yes" does both.
    const struct
    {
        const char* what;
        bool force;
        std::optional<Dialogs::PrinterChoice> dialog; // none: cancelled
        bool unchanged; // answer with the choice the dialog starts from
        Dialogs::Button question;
        cPrinterSettings::Result result;
        bool cancelled;
        int rows;
        const char* printer;
    } cases[] = {
        {"no force, no Shift",
         false,
         {},
         false,
         Dialogs::NoButton,
         cPrinterSettings::NotShown,
         false,
         0,
         "template"},
        {"cancelled",
         true,
         {},
         false,
         Dialogs::NoButton,
         cPrinterSettings::Unchanged,
         true,
         0,
         "template"},
        {"unchanged OK", true, Dialogs::PrinterChoice{}, true, Dialogs::NoButton,
         cPrinterSettings::Unchanged, false, 0, "template"},
        {"changed, No", true, chosen(otherPdf), false, Dialogs::No, cPrinterSettings::ThisTimeOnly,
         false, 0, "other"},
        {"changed, Yes", true, chosen(otherPdf), false, Dialogs::Yes,
         cPrinterSettings::StoredDefault, false, 1, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its own rows, so the table is emptied first.
        db().execNative(QStringLiteral("delete from printersettings"));
        dialogs().clear();
        Report::Report report = Report::Report::open(templatePath);
        // Without force and without Shift no dialog opens; an answer queued for that case would
        // stay behind and fail the check for unused answers.
        if (c.force) {
            auto answer = c.dialog;
            // The report's own settings are given back as the answer, so the dialog ends with
            // exactly what it started from.
            if (c.unchanged)
                answer = ReportPrinter::choiceOf(report.pageSetup());
            dialogs().answerPrinter(answer);
        }
        if (c.question != Dialogs::NoButton)
            dialogs().answer(c.question);
        cPrinterSettings settings;
        settings.initialize(QStringLiteral("HQ.1"), QStringLiteral("HQ.7"),
                            QStringLiteral("desk-1"));
        bool cancelled = false;
        EXPECT_EQ(settings.changePrinterSettings(nullptr, report, c.force, &cancelled), c.result);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(dialogs().unusedAnswers(), 0);
        // The question about the default belongs to a changed printer alone: it must appear in the
        // two "changed" cases and in no other.
        EXPECT_EQ(dialogs().wasAsked(QStringLiteral("Set default printer")),
                  c.question != Dialogs::NoButton);
        EXPECT_EQ(storedRows(), c.rows);
        EXPECT_EQ(report.pageSetup().printer,
                  QString::fromUtf8(c.printer) == u"other" ? otherPdf : templatePdf);
    }
}

TEST_F(Preview, WithShiftHeldOnlyCancelEndsThePreviewAndAnUnchangedOkGoesOn)
{
    // Held over both runs, since run(false) opens the printer dialog only because of Shift.
    holdShift(true);
    ASSERT_TRUE(Routines::shiftdown()) << "the window system reports Shift held";
    // An empty answer stands for Cancel.
    dialogs().answerPrinter(std::nullopt);
    EXPECT_FALSE(run(false));
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "a cancel ends the set-up silently";

    // Opened only to work out the choice from which the dialog will start; the preview opens a
    // report of its own.
    Report::Report original = Report::Report::open(templatePath);
    dialogs().answerPrinter(ReportPrinter::choiceOf(original.pageSetup()));
    const auto preview = run(false);
    ASSERT_TRUE(preview);
    EXPECT_EQ(shownTexts(*preview).first(), QStringLiteral("member Ann"));
    EXPECT_EQ(preview->report()->pageSetup().printer, templatePdf);
    holdShift(false);
    EXPECT_EQ(storedRows(), 0);
}

TEST_F(Preview, DirectPrintingShowsNoWindowAndPrintsTheStoredPrinterOfThisUserElseTheTemplates)
{
    // Null is the expected result here: the report is printed and no preview is left to show. The
    // file checked next proves that it was not a failure.
    EXPECT_FALSE(run(true));
    ASSERT_TRUE(QFileInfo::exists(templatePdf));
    const QStringList pages = PdfText::pages(templatePdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("member Ben")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("picture Logo")));
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "no dialog, no question";
    // Removed so that a later check for this file speaks of the later runs and not of this one.
    QFile::remove(templatePdf);

    // Printer Setup in a preview, another printer, Yes to "Set default printer".
    auto preview = run(false);
    ASSERT_TRUE(preview);
    dialogs().answerPrinter(chosen(otherPdf));
    dialogs().answer(Dialogs::Yes);
    preview->findChild<QAction*>(QStringLiteral("printsetup"))->trigger();
    EXPECT_EQ(storedRows(), 1);
    // The first preview is gone before the next run, which therefore has to take the printer from
    // the stored row.
    preview.reset();

    EXPECT_FALSE(run(true));
    EXPECT_TRUE(QFileInfo::exists(otherPdf)) << "the same user's next run prints there";
    EXPECT_FALSE(QFileInfo::exists(templatePdf));
    EXPECT_EQ(PdfText::pageCount(otherPdf), 1);

    // The row stored for "HQ.7" is still there. The template's file was absent a moment ago, so
    // its return shows that "HQ.8" did not pick that row up.
    Routines::setUser(QStringLiteral("HQ.8"));
    EXPECT_FALSE(run(true));
    EXPECT_TRUE(QFileInfo::exists(templatePdf)) << "another user still gets the template's printer";
}

TEST_F(Preview, TheToolbarPrintsExportsAndChangesThePrinterForThisUseOnly)
{
    auto preview = run(false);
    ASSERT_TRUE(preview);
    const auto* bar = preview->findChild<QToolBar*>(QStringLiteral("ctb"));
    ASSERT_TRUE(bar);
    QStringList shown;
    // Names, tool tips, order and separators go into one list, so a single comparison covers the
    // whole bar.
    for (const QAction* action : bar->actions())
        shown << (action->isSeparator() ? QStringLiteral("|")
                                        : action->objectName() + u'=' + action->toolTip());
    EXPECT_EQ(shown, (QStringList{"print=Print Report", "printsetup=Printer Setup", "|",
                                  "export=Export to File"}));
    for (const QAction* action : bar->actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull());
    const QSize least = preview->minimumSize();
    EXPECT_GT(least.width(), 300);
    EXPECT_GT(least.height(), 200);
    EXPECT_TRUE(preview->findChild<QPrintPreviewWidget*>(QStringLiteral("crv")));

    // Export: a save dialog for a PDF file.
    const QString exported = homeFile(QStringLiteral("exported.pdf"));
    dialogs().answerFile(exported);
    preview->findChild<QAction*>(QStringLiteral("export"))->trigger();
    EXPECT_EQ(dialogs().asked().last().message.title, QStringLiteral("Export to File"));
    EXPECT_TRUE(PdfText::pages(exported).value(0).contains(QStringLiteral("coach Sam")));
    // A failed export is passed over.
    dialogs().answerFile(homeFile(QStringLiteral("no/such/folder/x.pdf")));
    preview->findChild<QAction*>(QStringLiteral("export"))->trigger();
    EXPECT_TRUE(dialogs().messages().isEmpty());

    // Print: the print dialog, starting from the report's printer.
    const QString printed = homeFile(QStringLiteral("printed.pdf"));
    dialogs().answerPrinter(chosen(printed));
    preview->findChild<QAction*>(QStringLiteral("print"))->trigger();
    EXPECT_EQ(dialogs().asked().last().kind, Dialogs::RecordingDialogs::Kind::Print);
    // The record holds what the dialog started from, not the answer given to it; hence the
    // template's file and not "printed.pdf".
    EXPECT_EQ(dialogs().asked().last().printer.outputFile, templatePdf);
    // The page counts agree because the chosen A5 is the template's paper as well.
    EXPECT_EQ(PdfText::pageCount(printed), preview->pages().pageCount());

    // Printer Setup, another printer, No: printed there this time, nothing stored.
    dialogs().answerPrinter(chosen(otherPdf));
    dialogs().answer(Dialogs::No);
    preview->findChild<QAction*>(QStringLiteral("printsetup"))->trigger();
    EXPECT_EQ(storedRows(), 0);
    // Cancelled on purpose: the dialog is opened only to see which printer it starts from after
    // the change.
    dialogs().answerPrinter(std::nullopt);
    preview->findChild<QAction*>(QStringLiteral("print"))->trigger();
    EXPECT_EQ(dialogs().asked().last().printer.outputFile, otherPdf);
    preview.reset();
    bool direct = true;
    frmReportPreview next;
    next.setup(QStringLiteral("HQ.1"), QStringLiteral("Binding"), templatePath, school(), direct);
    // The prints above were sent to other files, so this one comes from the direct run.
    EXPECT_TRUE(QFileInfo::exists(templatePdf)) << "the next run has the template's printer again";
}

// Letter chosen in the print dialog of a preview laid out on the template's A4: the PDF's page
// is Letter and each page holds the rows Letter has room for; the preview keeps its A4.
TEST_F(Preview, ThePrintDialogsPaperLaysThePagesOutForItThisTimeOnly)
{
    db().execNative(QStringLiteral("create table paperrows (n integer)"));
    for (int i = 1; i <= 60; ++i)
        db().execNative(QStringLiteral("insert into paperrows values (?)"), {i});
    // With 15 mm margins and 10 mm each for header and footer, A4 leaves 297 - 30 - 20 = 247 mm,
    // or 24 rows. Letter is 279.4 mm high and leaves 229.4 mm, or 22 rows.
    const QString paper = writeTemplate(QStringLiteral("paper.rpt"), QStringLiteral(R"T(
<report format="talvora-report" title="Paper" rows="rows">
  <page paper="A4" left="15" top="15" right="15" bottom="15"/>
  <table name="rows" location="Rows"/>
  <pageHeader height="10"><formula value="&quot;HEAD &quot; &amp; PageNumber" width="60" height="6"/></pageHeader>
  <detail height="10"><formula value="&quot;row &quot; &amp; rows.n" width="60" height="6"/></detail>
  <pageFooter height="10"><formula value="&quot;FOOT &quot; &amp; PageNumber" width="60" height="6"/></pageFooter>
</report>)T"));
    frmReportPreview preview;
    bool direct = false;
    ASSERT_TRUE(preview.setup(QStringLiteral("HQ.2"), QStringLiteral("Paper"), paper,
                              extracts({{"Rows", "select n from paperrows order by n"}}), direct));
    ASSERT_EQ(preview.pages().pageCount(), 3); // 24 rows of 10 mm to an A4 page

    Dialogs::PrinterChoice letter;
    letter.outputFile = homeFile(QStringLiteral("letter.pdf"));
    letter.pageSize = int(QPageSize::Letter);
    dialogs().answerPrinter(letter);
    preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
    EXPECT_EQ(PdfText::pageSize(letter.outputFile), QStringLiteral("612 x 792 pts (letter)"));
    QList<QList<int>> rowsByPage;
    // Matches the detail lines only; the header and footer print "HEAD" and "FOOT" with their page
    // numbers.
    static const QRegularExpression row(QStringLiteral("row (\\d+)"));
    for (const QString& page : PdfText::pages(letter.outputFile)) {
        QList<int> rows;
        for (auto m = row.globalMatch(page); m.hasNext();)
            rows << m.next().captured(1).toInt();
        rowsByPage << rows;
    }
    // Sixty rows need three pages on either paper, so the count alone would not show a new layout.
    // The rows on each page do.
    ASSERT_EQ(rowsByPage.size(), 3);
    // 22 rows to a Letter page, the first to the 22nd on the first, each page filled to its
    // footer.
    for (int p = 0; p < 3; ++p) {
        QList<int> expected;
        // The last page is cut at 60: for p = 2 it runs from 45 to 60, not to 66.
        for (int n = 22 * p + 1; n <= std::min(22 * (p + 1), 60); ++n)
            expected << n;
        EXPECT_EQ(rowsByPage[p], expected) << p;
    }
    // The print was laid out apart from the preview, which keeps its paper and its pages.
    EXPECT_EQ(preview.pages().pageSetup().paper, QPageSize::A4);
    EXPECT_EQ(preview.pages().pageCount(), 3);
}

TEST_F(Preview, TwoPreviewsKeepTheirOwnExtractsAcrossRequery)
{
    // Both previews use the same extract names with different SQL, so data shared by name would
    // let the second overwrite the first.
    auto first = run(false, extracts({{"Member List", "select 'One' as name"},
                                      {"Staff List", "select 'S1' as name"}}));
    auto second = run(false, extracts({{"Member List", "select 'Two' as name"},
                                       {"Staff List", "select 'S2' as name"}}));
    ASSERT_TRUE(first && second);
    // Changed after both were set up, so "Kendo" can appear only if Requery() really reads the
    // tables again.
    db().execNative(QStringLiteral("update art set name = 'Kendo' where k = 'a1'"));
    first->Requery();
    second->Requery();
    EXPECT_EQ(shownTexts(*first),
              (QStringList{"member One", "coach S1", "art Kendo", "picture Logo"}));
    EXPECT_EQ(shownTexts(*second),
              (QStringList{"member Two", "coach S2", "art Kendo", "picture Logo"}));
}

} // namespace

TEST_F(Preview, NamesThatLookLikeMarkupPrintAsTypedAndOpenNoFileTheyName)
{
    MarkedUpMembers marked(homeFile(QStringLiteral("watched.png")), db());
    const QStringList& names = marked.names;
    // The field is 260 mm wide on a landscape page with small type, so that long names have room
    // on one line; the search below expects each name unbroken after "member ".
    const QString wide = writeTemplate(
        QStringLiteral("names.rpt"),
        QStringLiteral(R"T(<report format="talvora-report" title="Names" rows="members" size="8">
  <page paper="A4" orientation="landscape" printer="%1"/>
  <table name="members" location="Member List"/>
  <detail height="6"><formula value="&quot;member &quot; &amp; members.name" width="260" height="6"/></detail>
</report>)T")
            .arg(templatePdf));

    frmReportPreview preview;
    bool direct = true;
    // False is also what a failed set-up returns, so the empty message list and the printed text
    // below are needed to show that the report was printed.
    EXPECT_FALSE(preview.setup(QStringLiteral("HQ.1"), QStringLiteral("Names"), wide,
                               extracts({{"Member List", "select name from marked order by ord"}}),
                               direct));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // The PDF's font draws "fi" as one ligature; the reader gives it back as such.
    const QString printed = PdfText::pages(templatePdf)
                                .join(QLatin1Char('\n'))
                                .normalized(QString::NormalizationForm_KC);
    for (const QString& name : names)
        EXPECT_TRUE(printed.contains(QStringLiteral("member ") + name))
            << name.toStdString() << "\n"
            << printed.toStdString();
    // Checked after printing, when any file named inside the markup would already have been
    // opened.
    EXPECT_EQ(marked.watch.opens(), 0);
}

TEST_F(Preview, AListPrintedWithNamesThatLookLikeMarkupShowsThemAsTyped)
{
    MarkedUpMembers marked(homeFile(QStringLiteral("watched.png")), db());
    const QStringList& names = marked.names;
    Grid list;
    GridLevel& level = list.headerLevel();
    level.setColumnCount(1);
    level.column(0).setKey(QStringLiteral("name"));
    // The caption is marked up too, so the heading is tested along with the cells.
    level.column(0).setCaption(QStringLiteral("<i>Name</i>"));
    for (const QString& name : names)
        list.setValue(list.addRow(QString()), QStringLiteral("name"), name);

    const QString printed = homeFile(QStringLiteral("list.pdf"));
    // Queued before printlist(), which asks for the printer while it runs.
    dialogs().answerPrinter(chosen(printed));
    reporting::printlist(&list);
    EXPECT_EQ(marked.watch.opens(), 0);
    // The PDF's font draws "fi" as one ligature, which the reader gives back as such; a long
    // name is wrapped in its cell: compared without the ligatures and the spacing.
    const auto unwrapped = [](const QString& text) {
        return text.normalized(QString::NormalizationForm_KC)
            .remove(QRegularExpression(QStringLiteral("\\s")));
    };
    const QString page = unwrapped(PdfText::pages(printed).join(QString()));
    EXPECT_TRUE(page.contains(QStringLiteral("<i>Name</i>"))) << page.toStdString();
    // The name goes through the same clean-up as the page; otherwise its own spaces would keep it
    // from being found.
    for (const QString& name : names)
        EXPECT_TRUE(page.contains(unwrapped(name))) << name.toStdString() << "\n"
                                                    << page.toStdString();
}

// The page fitted to the width of the viewer: where a landscape page fitted to the viewer's
// width came within a scroll bar's breadth of its height, the fit brought the vertical scroll
// bar, the narrower page sent it away, and the window answered nothing more. At every size the
// viewer comes to rest.
TEST_F(Preview, ALandscapePageFittedToTheWidthComesToRestAtEverySize)
{
    // Replaced before run(), which opens whatever templatePath names. The binding layout is kept
    // and only its paper becomes A4 landscape.
    templatePath =
        writeTemplate(QStringLiteral("landscape.rpt"),
                      QString::fromUtf8(kBinding)
                          .arg(templatePdf)
                          .replace(QStringLiteral("paper=\"A5\""),
                                   QStringLiteral("paper=\"A4\" orientation=\"landscape\"")));
    const auto preview = run(false);
    ASSERT_TRUE(preview);
    // The window has to be shown, because Show and Hide events of the scroll bars are what is
    // counted.
    preview->show();
    auto* view = preview->findChild<QPrintPreviewWidget*>()->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(view);
    // Counts the scroll bars' comings and goings; one that never rests is stopped by hand (its
    // bars taken away), so that the test fails instead of turning for ever.
    struct Flips : QObject
    {
        QAbstractScrollArea* view = nullptr;
        int count = 0;
        bool stopped = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Every event is passed on by returning false, so the watching does not alter how the
            // bars behave.
            if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
                return false;
            // The count starts again at each size, so 200 is a limit for one size and not for the
            // whole run. With both bars switched off the fit has nothing left to react to.
            if (++count > 200 && !stopped) {
                stopped = true;
                view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
            return false;
        }
    } flips;
    flips.view = view;
    view->verticalScrollBar()->installEventFilter(&flips);
    view->horizontalScrollBar()->installEventFilter(&flips);
    QStringList restless;
    // 21 widths by 69 heights. The heights lie close together because the trouble sits in a narrow
    // band where the page's height nearly equals the viewer's.
    for (int width = 480; width <= 800 && !flips.stopped; width += 16) {
        for (int height = 300; height <= 640 && !flips.stopped; height += 5) {
            preview->resize(width, height);
            // The first twenty turns let the resize settle, and bars may come and go in them. The
            // count is then cleared, and in the next twenty nothing may move.
            for (int turn = 0; turn < 20; ++turn)
                QCoreApplication::processEvents();
            flips.count = 0;
            for (int turn = 0; turn < 20; ++turn)
                QCoreApplication::processEvents();
            // stopped is asked as well because the bars may have been taken away during the first
            // twenty turns, after which the cleared count would stay at zero.
            if (flips.count > 0 || flips.stopped)
                restless << QStringLiteral("%1x%2").arg(width).arg(height);
        }
    }
    EXPECT_TRUE(restless.isEmpty()) << restless.join(QLatin1Char(' ')).toStdString();
}
