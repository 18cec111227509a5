// The mail merge of a report run from a window: the merged document written beside the earlier
// ones and handed to the desktop, the template left as it was, the merge database made afresh,
// the progress messages, the runs that end with "No data" or an error, dates merged as dates,
// the header and footer on every printed page and in every saved letter, and merge files only
// their owner may read.
#include "reports/ui/MailMerge.h"

#include "core/ui/frmProgress.h"
#include "platform/db/Connection.h"
#include "platform/merge/RtfReader.h"
#include "platform/merge/RtfTree.h"
#include "platform/querypanel/Query.h"
#include "platform/querypanel/QueryModelFile.h"
#include "platform/report/Samples.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/ReportRun.h"
#include "tests/reports/MarkedUpNames.h"
#include "tests/reports/PreviewFixture.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/PdfText.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/ProgressWatch.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHostInfo>
#include <QLabel>

namespace {

// The full stop right after the field marks the end of the name, so a search for "Dear Ann." finds
// no longer name that only begins alike.
const char* const kLetter = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear "
                            "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt name}}.\\par}";

// Tells whether a file was changed by comparing digests taken before and after a run. A file that
// cannot be opened gives an empty array, which equals no real digest.
QByteArray mergeFileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

} // namespace

// A test writes a template and the report rows that use it, then runs the report through
// runreport. The result is looked for in the folder of merged documents, among the files handed to
// the desktop or, when printing directly, in a PDF that stands in as the stored printer.
class MailMergeTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        reporting::runSteps().merge = &reporting::runmerge;
        // The path is kept so that a test can hash the template. A test that writes letter.rtf
        // again replaces it for each report made by addLetter, since they all name this file.
        letter = writeTemplate(QStringLiteral("letter.rtf"), QString::fromLatin1(kLetter));
    }
    void TearDown() override
    {
        reporting::runSteps() = {};
        PreviewFixture::TearDown();
    }
    // Adds a report with one table. The key "HQ.a" gives the name "Letter HQ.a" and the table key
    // "HQ.a.t"; the name matters, because several queries merge the reports' own names and the
    // document's file name begins with it.
    void addLetter(const char* key, const QString& sql)
    {
        db().execNative("insert into reports (db, k, name, file) values ('HQ', ?, ?, "
                        "'letter.rtf')",
                        {QLatin1String(key), QStringLiteral("Letter ") + QLatin1String(key)});
        db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values "
                        "('HQ', ?, ?, 'Letters', ?)",
                        {QLatin1String(key) + QStringLiteral(".t"), QLatin1String(key), sql});
    }
    static QStringList mergedDocuments()
    {
        // A folder that does not exist yet gives an empty list, so this also serves for runs that
        // write nothing.
        return QDir(reporting::mergedDocumentsFolder()).entryList(QDir::Files, QDir::Name);
    }
    static bool progressShown()
    {
        // Looks for the window itself and not whether it is visible, so a progress window that was
        // only hidden counts as left open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmProgress*>(w))
                return true;
        return false;
    }
    // The database holds a row for each merged record, so this is the number of letters the last
    // merge made.
    static qint64 mergeRows()
    {
        Db::Connection merge;
        merge.open(reporting::mergeDatabasePath(), false);
        return merge.scalarNative("select count(*) from \"merge\"").toLongLong();
    }

    // The report's stored printer: a PDF file in the home folder, whose path comes back.
    QString storePdfPrinter(const char* key)
    {
        const QString pdf = homeFile(QStringLiteral("merged.pdf"));
        // The row is stored for this machine's own host name, so the printer is found wherever the
        // tests run. The device name is the path of the PDF to write.
        db().execNative("insert into printersettings (reportk, hostname, userk, drivername, "
                        "devicename, port, orientation, size, source, duplex) values "
                        "(?, ?, 'HQ.7', 'pdf', ?, '0', 0, 0, 6, 0)",
                        {QLatin1String(key), QHostInfo::localHostName(), pdf});
        return pdf;
    }

    // Runs the report into a new document: the bytes of the one document opened, none (and a
    // failure) when it was not.
    QByteArray mergedDocument(const char* key)
    {
        // Must exist before the run: it takes the file links that would otherwise go to the
        // desktop, and its list ends with this function.
        UrlCatcher desktop({QStringLiteral("file")});
        reporting::runreport(QLatin1String(key), &caller, false);
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().first().text.toStdString();
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one; the failure is added by hand and the caller gets empty bytes.
        if (desktop.opened.size() != 1) {
            ADD_FAILURE() << "documents opened: " << desktop.opened.size();
            return {};
        }
        QFile file(desktop.opened.first().toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    ParametersOnlyCaller caller;
    QString letter;
};

TEST_F(MailMergeTest, ALetterBecomesANewDocumentWithAPageARecordAndTheTemplateUntouched)
{
    // The query reads the reports table itself, so the records are the reports added here: "Letter
    // HQ.a" and "Letter HQ.b". Adding another report later adds a record without changing the
    // query.
    addLetter("HQ.a", "select name from reports where name like 'Letter%' order by name");
    addLetter("HQ.b", "select 1 as name");
    // Taken before the first run, for comparison with the template afterwards.
    const QByteArray templateHash = mergeFileHash(letter);
    UrlCatcher desktop({QStringLiteral("file")});
    ProgressWatch progress;

    reporting::runreport("HQ.a", &caller, false);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // The order counts as well as the wording: the data is extracted before the template is
    // loaded, and both come before the merge.
    EXPECT_EQ(progress.shown,
              (QStringList{"Extracting Student Data...", "Loading template letter.rtf...",
                           "Connecting data source...", "Performing Merge...", "Completed"}));
    EXPECT_FALSE(progressShown());
    ASSERT_EQ(desktop.opened.size(), 1);
    const QString first = desktop.opened.first().toLocalFile();
    EXPECT_EQ(QFileInfo(first).dir().absolutePath(),
              QDir(reporting::mergedDocumentsFolder()).absolutePath());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Letter HQ.a "));
    QFile document(first);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray rtf = document.readAll();
    EXPECT_TRUE(rtf.contains("Letter HQ.a")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("Letter HQ.b"));
    // Two records need one break between them and none after the last. The count would also take
    // in longer words that begin the same way, such as \sectd, but this template has none.
    EXPECT_EQ(rtf.count("\\sect"), 1);
    EXPECT_EQ(mergeFileHash(letter), templateHash);
    EXPECT_EQ(mergeRows(), 2);

    // The second merge makes the database afresh and leaves the first document, which may
    // still be open in the word processor, as it was.
    {
        // Leaves a mark in the first merge's database. Had the second merge only emptied or
        // refilled the old file, this table would still be there. The block ends the connection's
        // scope before the next run.
        Db::Connection stale;
        stale.open(reporting::mergeDatabasePath(), false);
        stale.execNative("create table leftover (a)");
    }
    const QByteArray firstHash = mergeFileHash(first);
    // A third report makes a third record, so the row count must go from 2 to 3, not to the 5 that
    // adding to the old rows would give.
    addLetter("HQ.c", "select 1 as name");
    reporting::runreport("HQ.a", &caller, false);
    ASSERT_EQ(desktop.opened.size(), 2);
    // The second run has the same report name but must choose another file name, or it would write
    // over the first document.
    EXPECT_NE(desktop.opened.last().toLocalFile(), first);
    EXPECT_EQ(mergedDocuments().size(), 2);
    EXPECT_EQ(mergeFileHash(first), firstHash);
    EXPECT_EQ(mergeRows(), 3);
    Db::Connection merge;
    merge.open(reporting::mergeDatabasePath(), false);
    EXPECT_EQ(
        merge.scalarNative("select count(*) from sqlite_master where name = 'leftover'").toInt(),
        0);
    // It is an output database like the others, saying what it is and when it was made.
    // In the program's short date, with its four-digit year (the tests' locale is en_US).
    const QString today = fixedNow().date().toString(QStringLiteral("M/d/yyyy"));
    // The merge covers no period, so both dates are the day it was made, taken from the fixture's
    // fixed clock and not from the real date.
    const struct
    {
        const char* name;
        QString value;
    } info[] = {{"type", QStringLiteral("merge")}, {"startdate", today}, {"enddate", today}};
    for (const auto& row : info)
        EXPECT_EQ(
            merge.scalarNative("select value from info where name = ?", {QLatin1String(row.name)})
                .toString(),
            row.value)
            << row.name;
}

// What waits on the event loop (a scan arriving, the day's alarm, SIGTERM's pipe, a queued
// closing) runs once the merge has ended, never inside it; its progress is drawn meanwhile.
TEST_F(MailMergeTest, NothingElseOfTheProgramRunsWhileTheMergeDrawsItsProgress)
{
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    addLetter("HQ.a", "select name from reports where name like 'Letter%' order by name");
    addLetter("HQ.b", "select 1 as name");
    addLetter("HQ.c", "select 1 as name");
    UrlCatcher desktop({QStringLiteral("file")});
    ProgressWatch progress;
    // Made right before the run, so that the events are still waiting when the merge starts.
    PendingEvents pending;

    reporting::runreport("HQ.a", &caller, false);
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the merge";
    ASSERT_EQ(desktop.opened.size(), 1);
    // Five texts and five states of the bar belong together: four steps, with 0/4 at the start and
    // 4/4 at "Completed".
    EXPECT_EQ(progress.shown.size(), 5);
    // Each state must really have been painted although the waiting events did not run, so the
    // window has to be drawn without handing control to the rest of the program.
    for (const char* bar : {"0/4", "1/4", "2/4", "3/4", "4/4"})
        EXPECT_TRUE(progress.barsDrawn.contains(QLatin1String(bar)))
            << bar << " drawn: " << progress.barsDrawn.join(' ').toStdString();
    // What was held back must run once the merge is over; losing it would be as wrong as running
    // it too early.
    EXPECT_TRUE(pending.runAll()) << "afterwards: " << pending.ran().join(' ').toStdString();
}

TEST_F(MailMergeTest, NothingToMergeOrAFailingMergeSaysSoAndLeavesNothingOpen)
{
    // The template asks for a field that the extract does not have, so the merge fails and its
    // message must name that field.
    writeTemplate(QStringLiteral("odd.rtf"),
                  "{\\rtf1 {\\field{\\*\\fldinst MERGEFIELD shoe_size}{\\fldrslt x}}\\par}");
    addLetter("HQ.none", "select name from reports where name = 'nobody'");
    addLetter("HQ.odd", "select name from reports");
    // addLetter writes letter.rtf for every report, so this one is pointed at its own template
    // afterwards.
    db().execNative("update reports set file = 'odd.rtf' where k = 'HQ.odd'");
    struct Case
    {
        const char* key;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"HQ.none", "No data",
         "Unable to run the merge as there were no records selected by your report."},
        {"HQ.odd", "Word Mail Merge Error", "shoe_size"},
    };
    // Set up outside the loop, so its empty list covers both cases: nothing is handed to the
    // desktop by either.
    UrlCatcher desktop({QStringLiteral("file")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        dialogs().clear();
        reporting::runreport(QLatin1String(c.key), &caller, false);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, c.title);
        EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String(c.text)))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Critical);
        EXPECT_FALSE(progressShown());
        EXPECT_TRUE(desktop.opened.isEmpty());
        // No half-written document may stay behind, since the user could take it for a finished
        // one.
        EXPECT_TRUE(mergedDocuments().isEmpty());
    }
    // The message box is gone once it is closed; the log still tells which report failed.
    EXPECT_TRUE(logText().contains("HQ.odd"));
}

TEST_F(MailMergeTest, ADocumentNoProgramOpensIsReportedAsWrittenNotAsAFailure)
{
    addLetter("HQ.a", "select 1 as name");
    // No catcher: the offscreen desktop has no program that opens a file.
    reporting::runreport("HQ.a", &caller, false);
    ASSERT_EQ(mergedDocuments().size(), 1);
    // The message shows the path in the platform's own form, so the expected path is converted the
    // same way before the two are compared.
    const QString path = QDir::toNativeSeparators(
        QDir(reporting::mergedDocumentsFolder()).filePath(mergedDocuments().first()));
    ASSERT_EQ(dialogs().messages().size(), 1);
    const auto told = dialogs().messages().first();
    EXPECT_EQ(told.title, "Mail Merge");
    // The letters exist and only opening them failed, so the icon is that of a notice and not the
    // critical one of a failed merge.
    EXPECT_EQ(told.icon, Dialogs::Icon::Information);
    EXPECT_TRUE(told.text.startsWith("The merged document was written to " + path + "."))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("No program on this computer opens RTF documents"));
    EXPECT_FALSE(told.text.contains("error", Qt::CaseInsensitive));
    EXPECT_FALSE(progressShown());
    // The log must agree with the message, so the line of a failed merge may not appear for this
    // report.
    EXPECT_FALSE(logText().contains("the mail merge of report HQ.a failed"));
}

TEST_F(MailMergeTest, PrintingDirectlyPrintsAPageARecordOnTheStoredPrinterWithoutProgress)
{
    // The order by name fixes which letter is on which page: HQ.a comes first and HQ.c third.
    addLetter("HQ.a", "select name from reports order by name");
    addLetter("HQ.b", "select 1 as name");
    addLetter("HQ.c", "select 1 as name");
    const QString pdf = storePdfPrinter("HQ.a");
    UrlCatcher desktop({QStringLiteral("file")});
    ProgressWatch progress;
    // The last argument prints directly: the letters go to the stored printer, with no progress
    // window and no document opened.
    reporting::runreport("HQ.a", &caller, true);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_TRUE(progress.shown.isEmpty());
    EXPECT_FALSE(progressShown());
    EXPECT_TRUE(desktop.opened.isEmpty());
    const QStringList pages = PdfText::pages(pdf);
    // Three reports are three records, each on a page of its own; asserted because pages 0 and 2
    // are read next.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Dear Letter HQ.a")) << pages[0].toStdString();
    EXPECT_TRUE(pages[2].contains("Dear Letter HQ.c")) << pages[2].toStdString();
}

TEST_F(MailMergeTest, DatesMergeAsDatesInTheDocumentAndTheDataFileAndBothStayPrivate)
{
    // The bars between the fields show where each value begins and ends, so an empty one can be
    // seen. DOB stands twice, plain and with a date picture of its own. Enrolment_Date stands for
    // the column Enrolment Date, with an underscore for the space.
    writeTemplate(
        QStringLiteral("letter.rtf"),
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 "
                       "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}}|"
                       "{\\field{\\*\\fldinst MERGEFIELD fee}{\\fldrslt x}}|"
                       "{\\field{\\*\\fldinst MERGEFIELD DOB}{\\fldrslt x}}|"
                       "{\\field{\\*\\fldinst MERGEFIELD DOB \\\\@ \"d MMMM yyyy\"}{\\fldrslt x}}|"
                       "{\\field{\\*\\fldinst MERGEFIELD Enrolment_Date}{\\fldrslt x}}|\\par}"));
    // 46371 is the day serial of 15 December 2026; the query model types DOB and Enrolment Date
    // as dates.
    ASSERT_TRUE(QueryModelInstall::installIfMissing());
    // The date arrives as a plain number beside a fee that is a number too. Only the column's type
    // in the query model tells them apart, so the model has to be installed before the run.
    addLetter("HQ.d", "select 'Ann' as name, 45.5 as fee, 46371 as DOB, null as [Enrolment Date]");
    UrlCatcher desktop({QStringLiteral("file")});
    reporting::runreport("HQ.d", &caller, false);
    ASSERT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().first().text.toStdString();
    ASSERT_EQ(desktop.opened.size(), 1);
    const QString document = desktop.opened.first().toLocalFile();
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString shortDate = QStringLiteral("12/15/2026"); // the program's short date
    // The fee stays 45.5, the first DOB takes the short date and the second its own picture. The
    // missing enrolment date leaves nothing between the last two bars, neither a zero nor a date
    // worked out from it.
    EXPECT_EQ(Merge::readRtf(file.readAll(), QStringLiteral("merged.rtf"))->toPlainText(),
              QStringLiteral("Ann|45.5|%1|15 December 2026||").arg(shortDate));
    Db::Connection merge;
    merge.open(reporting::mergeDatabasePath(), false);
    // The data file holds the date as text in the short form, not the serial 46371, and a missing
    // date stays null.
    EXPECT_EQ(merge.scalarNative("select DOB from \"merge\"").toString(), shortDate);
    EXPECT_TRUE(merge.scalarNative("select [Enrolment Date] from \"merge\"").isNull());
    merge.close();
    // Qt reports the rights of the current user beside those of the owner, so these two are masked
    // out. What is left must be exactly the owner's read and write: a bit for the group or for
    // others fails the check.
    for (const QString& written : {document, reporting::mergeDatabasePath()})
        EXPECT_EQ(QFile::permissions(written) & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << written.toStdString();
}

TEST_F(MailMergeTest, ATemplatesFooterIsPrintedOnEveryPage)
{
    writeTemplate(QStringLiteral("letter.rtf"),
                  QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd"
                                 "{\\footer\\pard Kestrel Dojo, Harbour Road\\par}\\f0 Dear "
                                 "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}}.\\par}"));
    // Two records, so the footer is also checked on a page that the template's first copy does not
    // cover.
    addLetter("HQ.a", "select 'Ann' as name union all select 'Ben'");
    const QString pdf = storePdfPrinter("HQ.a");
    reporting::runreport("HQ.a", &caller, true);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains("Kestrel Dojo, Harbour Road")) << page.toStdString();
        // The positions in the page's text are compared: the letter has to be read before the
        // footer.
        EXPECT_LT(page.indexOf("Dear"), page.indexOf("Kestrel")) << "the footer stands below";
    }
}

namespace {

// A letter long enough for three pages, with the member's name in its header.
QString mergeLongLetter()
{
    // The lines are numbered so that a lost, repeated or misplaced one can be told from its
    // neighbours when the printed pages are read back.
    QString body;
    for (int line = 1; line <= 120; ++line)
        body += QStringLiteral("Line %1 of the letter.\\par ").arg(line);
    // The name is merged in the header as well as in the body, so each letter needs a header of
    // its own and cannot share the first one's.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd"
                          "{\\header\\pard Kestrel Dojo for "
                          "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}}\\par}"
                          "{\\footer\\pard Harbour Road, Kestrel Bay\\par}\\f0 Dear "
                          "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}},\\par ") +
           body + QStringLiteral("}");
}

} // namespace

TEST_F(MailMergeTest, EveryPrintedPageHasTheHeaderAboveAndTheFooterBelowTheLetter)
{
    writeTemplate(QStringLiteral("letter.rtf"), mergeLongLetter());
    addLetter("HQ.a", "select 'Ann' as name union all select 'Ben'");
    const QString pdf = storePdfPrinter("HQ.a");
    reporting::runreport("HQ.a", &caller, true);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    const QStringList pages = PdfText::pages(pdf);
    // Two letters on at least four pages means that each runs on to a second page, where a header
    // or footer could be missing.
    ASSERT_GE(pages.size(), 4) << "each letter takes more than one page";
    // An even count lets the loop below split the pages in the middle between the two members.
    ASSERT_EQ(pages.size() % 2, 0) << "both letters are as long";
    QStringList bodyLines;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        QStringList lines = pages[p].split(u'\n', Qt::SkipEmptyParts);
        // Blank lines go first, so that the first line left is the header and the last one the
        // footer.
        lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        // At least a header, one line of the letter and a footer; with fewer, the checks of the
        // first and last line would prove nothing.
        ASSERT_GE(lines.size(), 3) << pages[p].toStdString();
        // With 6 pages, for example, pages 0 to 2 are Ann's and pages 3 to 5 are Ben's.
        const QString name = p < pages.size() / 2 ? QStringLiteral("Ann") : QStringLiteral("Ben");
        EXPECT_EQ(lines.first().trimmed(), QStringLiteral("Kestrel Dojo for ") + name);
        EXPECT_EQ(lines.last().trimmed(), QStringLiteral("Harbour Road, Kestrel Bay"));
        // Runs from the second line to the last but one, leaving out the header and the footer,
        // and gathers the letters' own lines across the pages.
        for (qsizetype l = 1; l + 1 < lines.size(); ++l)
            bodyLines << lines[l].trimmed();
    }
    // Nothing of the letters is lost under a header or footer: every line is printed once.
    QStringList expected;
    // The greeting and 120 lines for each of two members, 242 lines in all, in the order of
    // printing.
    for (const char* name : {"Ann", "Ben"}) {
        expected << QStringLiteral("Dear %1,").arg(QLatin1String(name));
        for (int line = 1; line <= 120; ++line)
            expected << QStringLiteral("Line %1 of the letter.").arg(line);
    }
    // A single comparison of the whole lists finds a line that is missing, printed twice or out of
    // order at a page break.
    EXPECT_EQ(bodyLines, expected);
}

TEST_F(MailMergeTest, EachLetterOfTheSavedDocumentKeepsTheHeaderAndFooterWithItsValues)
{
    writeTemplate(QStringLiteral("letter.rtf"), mergeLongLetter());
    addLetter("HQ.a", "select 'Ann' as name union all select 'Ben'");
    const QByteArray document = mergedDocument("HQ.a");
    ASSERT_FALSE(document.isEmpty());
    // The word processor repeats a section's header and footer on each of its pages: each
    // letter is a section, and each section must carry its own.
    const Merge::RtfTree saved(document, QStringLiteral("saved.rtf"));
    // Starts with one empty entry, because the first letter has no section break before it; each
    // break then opens the next.
    QStringList sections(1);
    for (const Merge::RtfNode& node : saved.document().children) {
        // Only the top level is walked. A node that is no group is a single token, and the whole
        // name is compared, so \sectd does not count as a break.
        if (!node.group) {
            const Merge::RtfToken& token = saved.token(node);
            if (token.kind == Merge::RtfToken::Word && token.name == "sect")
                sections << QString();
            continue;
        }
        const QByteArray part = saved.destination(node);
        // Other groups, such as the font table, are passed over. The text is appended, so a header
        // that stood twice in one section would show twice in the result.
        if (part == "header" || part == "footer")
            sections.last() += QString::fromLatin1(part) + QLatin1Char('=') +
                               saved.plainText(node).trimmed() + QLatin1Char(';');
    }
    EXPECT_EQ(sections,
              (QStringList{"header=Kestrel Dojo for Ann;footer=Harbour Road, Kestrel Bay;",
                           "header=Kestrel Dojo for Ben;footer=Harbour Road, Kestrel Bay;"}));
}

TEST_F(MailMergeTest, TheShippedLetterOnAQueryPanelExtractMakesASectionForEachMember)
{
    ASSERT_TRUE(QueryModelInstall::installIfMissing());
    Report::Samples::installInto(homeFile(QStringLiteral("reports")));
    // The doubled apostrophe is SQL for a single one, so the organisation's name carries an
    // apostrophe through the extract and the merge.
    db().execNative("update [System Variables] set value = 'Tiger''s Den' where variable = "
                    "'Organisation'");
    // The fixture's own members go, so that the number of sections depends only on the three added
    // here.
    db().execNative("delete from members");
    // The third member is not active, and the query's condition must leave him out: two letters,
    // and no "Gone" in them.
    db().execNative("insert into members (db, k, [Given Names], Surname, [Membership Number], "
                    "active, [Street Address]) values ('HQ', 'HQ.m1', 'Ann', 'Ito', '101', 1, "
                    "'1 Main St'), ('HQ', 'HQ.m2', 'Bo', 'Lim', '102', 1, '2 Side St'), "
                    "('HQ', 'HQ.m3', 'Cy', 'Gone', '103', 0, '')");
    const QueryPanel::QueryModel model =
        QueryPanel::QueryModelFile::load(QueryModelInstall::modelPath());
    // Finds a field's id by the name shown to the user. An unknown name adds a failure that tells
    // which one and gives 0, since a function that returns a value cannot assert.
    const auto id = [&](const char* name) {
        for (const QueryPanel::QueryField& field : model.fields) {
            if (field.displayName == QLatin1String(name))
                return field.id;
        }
        ADD_FAILURE() << name;
        return 0;
    };
    QueryPanel::Query query(model);
    query.addCondition(id("Member Active"), QStringLiteral("isTrue"));
    // A template field with no column in the extract ends the merge with an error, so this list
    // has to cover the fields the letter uses.
    for (const char* field :
         {"Organisation Name", "Membership Number", "Member Given Name", "Member Surname",
          "Member Street Address", "Member Suburb", "Member State", "Member Postcode"})
        query.addResultField(id(field));
    // The query is built from the conditions and fields chosen so far, so this comes after them
    // and before SQL() is read for the report's table.
    query.BuildQuery();
    db().execNative("insert into reports (db, k, name, file) values ('HQ', 'HQ.welcome', "
                    "'Welcome', 'member-letter.rtf')");
    db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values "
                    "('HQ', 'HQ.welcome.t', 'HQ.welcome', 'Members', ?)",
                    {query.SQL()});
    const QByteArray rtf = mergedDocument("HQ.welcome");
    // One break stands between the two active members; a third letter for the inactive one would
    // make it two.
    EXPECT_EQ(rtf.count("\\sect"), 1) << "two members, two sections";
    for (const char* text : {"Ann", "Ito", "101", "1 Main St", "Bo", "Lim", "102", "Tiger"})
        EXPECT_TRUE(rtf.contains(text)) << text;
    EXPECT_FALSE(rtf.contains("Gone"));
}

TEST_F(MailMergeTest, NamesThatLookLikeMarkupOrRtfMergeAndPrintAsTypedAndOpenNoFile)
{
    MarkedUpMembers marked(homeFile(QStringLiteral("watched.png")), db());
    const QStringList& names = marked.names;
    addLetter("HQ.m", "select name from marked order by ord");

    // The document: each letter reads back with the name as typed.
    const QByteArray rtf = mergedDocument("HQ.m");
    // Read back through the RTF reader, because characters that mean something in RTF are escaped
    // in the file and a search in the raw bytes would miss such names.
    const QString letters = Merge::readRtf(rtf, QStringLiteral("merged.rtf"))->toPlainText();
    for (const QString& name : names)
        EXPECT_TRUE(letters.contains(QStringLiteral("Dear %1.").arg(name)))
            << name.toStdString() << "\n"
            << letters.toStdString();

    // Printed: a page a member, the name as typed on it.
    const QString pdf = storePdfPrinter("HQ.m");
    // The same report and the same names again, this time printed, because the letters take
    // another way to the page than to the saved file.
    reporting::runreport("HQ.m", &caller, true);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // The PDF's font draws "fi" as one ligature; the reader gives it back as such.
        const QString page = pages[i].normalized(QString::NormalizationForm_KC);
        // Normalised to compatibility form, the ligature is the two letters f and i again, so a
        // name that contains them is found as it was typed.
        EXPECT_TRUE(page.contains(QStringLiteral("Dear %1.").arg(names[i])))
            << names[i].toStdString() << "\n"
            << page.toStdString();
    }
    // Checked last, so that it covers the saved document, its reading back and the printing: none
    // of them may have opened the picture that a name points to.
    EXPECT_EQ(marked.watch.opens(), 0);
}
