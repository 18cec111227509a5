// Outputs whose writing fails half way: a data export, a merged document, a merge printed to a
// PDF file, the merge database and a report's PDF file, each into a folder that cannot take it,
// with a statement that fails or on a disk that fills up. Each says it failed, never that it was
// done, and leaves the file that was there as it was, with nothing half-made beside it.
#include "platform/report/Document.h"
#include "platform/report/ReportError.h"
#include "reports/DataExchange.h"
#include "reports/ExtractWriters.h"
#include "reports/QueryModelInstall.h"
#include "reports/ui/MailMerge.h"
#include "reports/ui/ReportDataExport.h"
#include "reports/ui/ReportRun.h"
#include "tests/reports/PreviewFixture.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/DiskFull.h"
#include "tests/support/UrlCatcher.h"

#include <QHostInfo>
#include <QWidget>
#include <optional>

namespace {

// Puts report outputs in the way of a failure and checks what is left on disk. The fixture fills
// the database with enough rows to outgrow a small file limit and stores reports whose extracts
// the tests run. One test walks a table of cases, preparing the folder and an old file, breaking
// one thing, running the report and then checking the single error message, the folder listing and
// the old bytes. The other writes a large document straight to PDF under a limit, then again
// without one. The limit is held by an object whose lifetime bounds it, so it has to be gone
// before the checks read files back.
enum class Failure
{
    FolderIsAFile, // the target's folder is a file: nothing can be made in it
    StatementFails,
    DiskFull
};

// The same bytes are put at a target before a run and expected there after it, so a truncated,
// replaced or partly written file shows up as a difference.
const QByteArray kOldFile = "last month's file";

QByteArray failingBytes(const QString& path)
{
    // A file that is missing or cannot be opened gives an empty array, which differs from
    // kOldFile, so a deleted old file fails the comparison too.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A letter of a page or two, so that the merged letters outgrow the merge database.
QString failingLetter()
{
    // One line is about 51 bytes of RTF, so the sixty come to some 3,100 bytes, and forty letters
    // to about 124,000.
    QString body;
    for (int line = 1; line <= 60; ++line)
        body += QStringLiteral("Line %1 of a letter long enough to fill a page.\\par ").arg(line);
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd\\f0 Dear "
                          "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}},\\par ") +
           body + QStringLiteral("}");
}

} // namespace

class FailingWritesTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        ExtractWriters::registerAll();
        // These steps are shared state outside the fixture: runreport reaches the merge and the
        // export through them, and TearDown sets them back to empty.
        reporting::runSteps().merge = &reporting::runmerge;
        reporting::runSteps().exportdata = &reporting::exportdata;
        ASSERT_TRUE(QueryModelInstall::installIfMissing());
        // Two thousand members of a hundred characters each: a few hundred kilobytes out.
        db().execNative("with recursive n(i) as (select 1 union all select i + 1 from n where "
                        "i < 2000) insert into members (db, k, [Given Names], Surname) select "
                        "'HQ', 'HQ.f' || i, 'Member ' || i, printf('%0100d', i) from n");
        db().execNative("insert into reports (db, k, name, file) values ('HQ', 'HQ.roll', "
                        "'Roll', ''), ('HQ', 'HQ.letter', 'Letters', 'letter.rtf'), ('HQ', "
                        "'HQ.printed', 'Printed', 'letter.rtf'), ('HQ', 'HQ.all', 'Everyone', "
                        "'letter.rtf')");
        // The two statements differ in how much they deliver. With the rows inserted above,
        // `everyone` gives over 200,000 characters of surnames, while `some` gives forty short
        // names and no surname, so its bulk only arises once the letters are merged.
        const char* const everyone = "select [Given Names] as name, Surname from members";
        const char* const some = "select top 40 [Given Names] as name from members order by k";
        for (const auto& [report, table, sql] :
             {std::tuple{"HQ.roll", "members", everyone}, std::tuple{"HQ.roll", "arts", ""},
              std::tuple{"HQ.letter", "letters", some}, std::tuple{"HQ.printed", "letters", some},
              std::tuple{"HQ.all", "letters", everyone}})
            db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values "
                            "('HQ', ? || '.' || ?, ?, ?, ?)",
                            {QLatin1String(report), QLatin1String(table), QLatin1String(report),
                             QLatin1String(table), QLatin1String(sql)});
        writeTemplate(QStringLiteral("letter.rtf"), failingLetter());
        // The spare room is 24,576 bytes over the size of the template database: a file of the
        // template's size still fits, but the 200,000 characters of surnames do not.
        m_room = QFileInfo(DataExchange::templatePath()).size() + 24 * 1024;
    }
    void TearDown() override
    {
        reporting::runSteps() = {};
        ExtractWriters::unregisterAll();
        PreviewFixture::TearDown();
    }

    // The report's printer: a PDF file at `pdf`.
    void printInto(const char* report, const QString& pdf)
    {
        // The row is tied to this machine's host name and to one report, and the PDF path stands
        // in the device name.
        db().execNative("insert into printersettings (reportk, hostname, userk, drivername, "
                        "devicename, port, orientation, size, source, duplex) values "
                        "(?, ?, 'HQ.7', 'pdf', ?, '0', 0, 0, 6, 0)",
                        {QLatin1String(report), QHostInfo::localHostName(), pdf});
    }

    static QStringList everythingIn(const QString& folder)
    {
        // Hidden entries are included so that a temporary file with a leading dot is noticed.
        // Sorting by name makes two listings comparable, and a path that is a plain file gives an
        // empty list.
        return QDir(folder).entryList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    qint64 m_room = 0; // the size no file may grow past on a full disk
    ParametersOnlyCaller caller;
};

TEST_F(FailingWritesTest, AnOutputThatCannotBeWrittenIsReportedAndLeavesTheOldFileAlone)
{
    struct Case
    {
        const char* report;
        const char* target; // in the home folder; a folder for a merged document
        Failure failure;
        const char* title;
    };
    // The title tells which path reported the failure: an export uses the report's name, a merge
    // its own fixed title.
    const Case cases[] = {
        {"HQ.roll", "exports/roll.db", Failure::StatementFails, "Roll"},
        {"HQ.roll", "exports/roll.xlsx", Failure::StatementFails, "Roll"},
        {"HQ.roll", "exports/roll.txt", Failure::StatementFails, "Roll"},
        {"HQ.roll", "exports/roll.htm", Failure::StatementFails, "Roll"},
        {"HQ.roll", "exports/roll.db", Failure::DiskFull, "Roll"},
        {"HQ.roll", "exports/roll.xlsx", Failure::DiskFull, "Roll"},
        {"HQ.roll", "exports/roll.txt", Failure::DiskFull, "Roll"},
        {"HQ.roll", "exports/roll.htm", Failure::DiskFull, "Roll"},
        {"HQ.roll", "blocked/roll.db", Failure::FolderIsAFile, "Roll"},
        {"HQ.roll", "blocked/roll.txt", Failure::FolderIsAFile, "Roll"},
        {"HQ.letter", "Merged Documents", Failure::DiskFull, "Word Mail Merge Error"},
        {"HQ.letter", "Merged Documents", Failure::FolderIsAFile, "Word Mail Merge Error"},
        {"HQ.printed", "printed/letters.pdf", Failure::DiskFull, "Word Mail Merge Error"},
        {"HQ.all", "mergedata.db", Failure::DiskFull, "Word Mail Merge Error"},
    };
    // It lives through the whole loop and is not cleared between cases, so a document opened in
    // one case fails the check in that case and in those after it.
    UrlCatcher desktop({QStringLiteral("file")});
    for (const Case& c : cases) {
        const QString target = homeFile(QString::fromLatin1(c.target));
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(int(c.failure)));
        const bool mergedDocument = QLatin1String(c.target) == QLatin1String("Merged Documents");
        // For exports/roll.db the folder is exports, but Merged Documents is itself the folder the
        // document goes into.
        const QString folder = mergedDocument ? target : QFileInfo(target).absolutePath();
        // An earlier case may have left a directory or a plain file at this path, and each of the
        // two calls removes one kind. The home folder, which is the parent of mergedata.db, is
        // spared because it holds the fixture's own files.
        if (folder != QDir(homePath()).absolutePath()) {
            QDir(folder).removeRecursively();
            QFile::remove(folder);
        }
        const QString old = mergedDocument ? folder + QStringLiteral("/old letter.rtf") : target;
        if (c.failure == Failure::FolderIsAFile) {
            // An empty plain file now has the folder's name, so no path below it can be created.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
            // The file is closed at the end of this block, which puts its bytes on disk before the
            // listing and the run.
            QFile file(old);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kOldFile);
        }
        const QStringList before = everythingIn(folder);
        // The key is the report and table names joined in SetUp. The statement is set in each
        // case, so a broken one does not carry over to the next.
        db().execNative("update reporttables set sql = ? where k = 'HQ.roll.arts'",
                        {c.failure == Failure::StatementFails
                             ? QStringLiteral("select name from nothere")
                             : QStringLiteral("select name from art")});
        if (QLatin1String(c.report) == QLatin1String("HQ.printed"))
            printInto(c.report, target);
        // The check for exactly one message is per case, so those of the case before must go
        // first.
        dialogs().clear();
        dialogs().answerFile(target);
        {
            // The limit ends with this block. Left in force, it would also bear on the checks and
            // on the next case's preparation.
            std::optional<DiskFull> full;
            if (c.failure == Failure::DiskFull)
                full.emplace(rlim_t(m_room));
            reporting::runreport(QLatin1String(c.report), &caller,
                                 QLatin1String(c.report) == QLatin1String("HQ.printed"));
        }
        // This has to be fatal, because the next line takes the first message of the list.
        ASSERT_EQ(dialogs().messages().size(), 1) << "one message, that it failed";
        const Dialogs::Message& said = dialogs().messages().first();
        EXPECT_EQ(said.title, QLatin1String(c.title));
        EXPECT_EQ(said.icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(said.text.startsWith(QStringLiteral("Error "))) << said.text.toStdString();
        EXPECT_TRUE(desktop.opened.isEmpty()) << "no document is opened as if it were done";
        EXPECT_EQ(everythingIn(folder), before) << "nothing half-made beside it";
        // With a blocked folder no old file could be written, so there is nothing to compare.
        if (c.failure != Failure::FolderIsAFile) {
            EXPECT_EQ(failingBytes(old), kOldFile);
        }
    }
}

TEST_F(FailingWritesTest, AReportsPdfFileIsWrittenWholeOrLeftAsItWas)
{
    Report::Document pages(Report::PageSetup{}, QStringLiteral("Roll"), {});
    pages.fontIndex(QFont(QStringLiteral("Arial"), 10));
    // Two hundred pages of forty lines make 8,000 text items, enough to pass the 64 KB limit used
    // below.
    for (int p = 0; p < 200; ++p) {
        std::vector<Report::PlacedItem>& page = pages.addPage();
        for (int line = 0; line < 40; ++line) {
            Report::PlacedItem text;
            text.kind = Report::PlacedItem::Text;
            text.rect = QRectF(10, 10 + line * 6, 180, 5);
            text.text = QStringLiteral("Page %1, line %2 of the roll").arg(p).arg(line);
            page.push_back(text);
        }
    }
    const QString folder = homeFile(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/roll.pdf");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldFile);
    }
    try {
        // Unwinding destroys the limit before the handler runs, so the checks there and the second
        // write are free of it.
        const DiskFull full(rlim_t(64 * 1024));
        pages.writePdf(target);
        ADD_FAILURE() << "the PDF was taken as written";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Report::OutputFailed);
        EXPECT_TRUE(e.message().contains(QStringLiteral("roll.pdf"))) << e.what();
    }
    EXPECT_EQ(failingBytes(target), kOldFile);
    EXPECT_EQ(everythingIn(folder), QStringList{QStringLiteral("roll.pdf")});

    // The same document is written again over the old file. A size above 65,536 bytes proves that
    // the limit really did cut the first attempt short.
    pages.writePdf(target); // with room it is written whole
    EXPECT_TRUE(failingBytes(target).startsWith("%PDF"));
    EXPECT_GT(QFileInfo(target).size(), 64 * 1024);
}
