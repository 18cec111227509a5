// The data export of a report without a template: the format by the file's ending, the database
// with the arts and pictures, the workbook, text and page writers, and a failed export that
// leaves the old file as it was.
#include "reports/ui/ReportDataExport.h"

#include "core/ui/ReportParameters.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "reports/ExtractWriters.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "reports/ui/ReportRun.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// A file that cannot be opened gives the same empty array as an empty file. The callers compare
// with known content, so a missing file still fails them.
QByteArray exportedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One part of a workbook, read back with unzip.
QString workbookPart(const QString& workbook, const QString& part)
{
    QProcess unzip;
    // With -p the part's bytes go to standard output and nothing is unpacked to disk. The unzip
    // program must be on the path, and a part that is not in the workbook gives a non-zero exit
    // code.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, part});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Gives each test a school with a few arts, pictures and one member, and runs the export through
// the same Save dialog a user gets. The rows are picked so that live, hidden and deleted records,
// and text that needs escaping, can be told apart in the output.
class ReportDataExportTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The writers are registered for the whole program, not for this object, so TearDown has
        // to take them out again.
        ExtractWriters::registerAll();
        ASSERT_TRUE(QueryModelInstall::installIfMissing());
        // Only Karate is both displayed and not deleted: Judo has display 0 and Boxing has a
        // deleted date. A filter that forgets either condition lets one of them through.
        for (const auto& [k, name, display, deleted] :
             {std::tuple{"A1", "Karate", 1, QVariant()}, std::tuple{"A2", "Judo", 0, QVariant()},
              std::tuple{"A3", "Boxing", 1, QVariant(45000.0)}})
            db().execNative("insert into art (db, k, name, display, deleted) values ('HQ', ?, ?, "
                            "?, ?)",
                            {k, name, display, deleted});
        for (const auto& [k, title, deleted] :
             {std::tuple{"P1", "Dojo", QVariant()}, std::tuple{"P2", "Old", QVariant(45000.0)}})
            db().execNative("insert into pictures (db, k, title, pic, deleted) values ('HQ', ?, "
                            "?, x'89504e47', ?)",
                            {k, title, deleted});
        // The surname holds an apostrophe, a comma and double quotes, so one value tries the
        // quoting of SQL, text and XML. The DOB 45611 is the day number of 15 November 2024,
        // counted from 30 December 1899.
        db().execNative("insert into members (db, k, [Given Names], Surname, DOB) values "
                        "('HQ', 'HQ.50', 'Sean', 'O''Brien, \"Jr\"', 45611)");
    }
    void TearDown() override
    {
        ExtractWriters::unregisterAll();
        SchemaTest::TearDown();
    }

    // Runs the export of these extracts into `target`, answering the Save dialog.
    void exportTo(const QString& target, const QList<QPair<QString, QString>>& namedSql)
    {
        cReportTables tables;
        for (const auto& [name, sql] : namedSql) {
            // Starts at -1 for every extract so that each is added as a new entry instead of
            // updating the one before.
            int index = -1;
            tables.queryUpdate(index, QString(), name, sql, QString());
        }
        // Must be set before exportdata runs, since that is where the Save dialog asks for the
        // path.
        dialogs().answerFile(target);
        reporting::exportdata(QStringLiteral("Roll"), tables, nullptr);
    }

    // What the export left in the home folder besides the database and the reports folder.
    QStringList leftInHome() const
    {
        // Hidden files and folders are listed too, so that a temporary file left behind shows up
        // whatever its name.
        QStringList files =
            QDir(homePath())
                .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        // Whatever the test school itself keeps in the home folder is taken out here; the tests
        // compare the exact list, so a new file of that kind has to be added. The prefix test also
        // covers files whose names only begin with data.kvd.
        files.removeIf([](const QString& f) {
            return f.startsWith(QLatin1String("data.kvd")) || f == QLatin1String("reports") ||
                   f.endsWith(QLatin1String(".conf")) || f.endsWith(QLatin1String(".log")) ||
                   f == QLatin1String("template.kve");
        });
        files.sort();
        return files;
    }

    // The where clause gives exactly one row, and the literal 12.5 adds a plain number beside the
    // text and date columns.
    const QPair<QString, QString> members{QStringLiteral("members"),
                                          QStringLiteral("select [Given Names], Surname, DOB, "
                                                         "12.5 as Fee from members where k = "
                                                         "'HQ.50'")};
    // Has no filter on display or deleted, so it gives all three arts, unlike the art table the
    // database export adds by itself.
    const QPair<QString, QString> arts{QStringLiteral("arts"),
                                       QStringLiteral("select name from art order by name")};
};

TEST_F(ReportDataExportTest, ADatabaseHoldsTheExtractsWithTheLiveArtsAndPictures)
{
    const QString target = homeFile(QStringLiteral("roll.db"));
    exportTo(target, {members, arts});
    EXPECT_EQ(leftInHome(), QStringList{QStringLiteral("roll.db")});
    Db::Connection out;
    out.openToLook(target);
    // Joins the first column of all rows with semicolons, so a comparison checks the values, their
    // number and their order together.
    auto text = [&](const char* sql) {
        auto rows = out.openNative(QString::fromLatin1(sql));
        QStringList shown;
        for (; !rows->eof(); rows->moveNext())
            shown << rows->value(0).toString();
        return shown.join(QLatin1Char(';'));
    };
    EXPECT_EQ(text("select name || '=' || value from info order by rowid limit 1 offset 0"),
              QStringLiteral("type=Report Data Export"));
    EXPECT_EQ(text("select value from info where name = 'database'"), QStringLiteral("HQ"));
    // The DOB went in as the whole number 45611 and is read back as 45611.0, so the export stores
    // it as a real number. A null in any of the three columns would make the whole joined text
    // null.
    EXPECT_EQ(text("select Surname || '|' || DOB || '|' || Fee from members"),
              QStringLiteral("O'Brien, \"Jr\"|45611.0|12.5"));
    // arts is the extract and holds what its query gave, deleted and hidden arts included; art,
    // checked next, is the export's own table and holds just the live, displayed one.
    EXPECT_EQ(text("select name from arts"), QStringLiteral("Boxing;Judo;Karate"));
    EXPECT_EQ(text("select name from art"), QStringLiteral("Karate"));
    // Old is left out because it is deleted, and the length 4 shows that the four picture bytes
    // arrived whole.
    EXPECT_EQ(text("select title || '|' || length(pic) from pictures"), QStringLiteral("Dojo|4"));
}

TEST_F(ReportDataExportTest, AnExtractAndAFolderNamedWithBracketsAndApostrophesExport)
{
    // An apostrophe would end an SQL string and a closing bracket a bracketed name, so the folder,
    // the file and the extract each carry both.
    const QString folder = homeFile(QStringLiteral("Kim's [old]] files"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("it's [a]] roll.db"));
    exportTo(target, {{QStringLiteral("Kim's [list]]"), members.second}});
    Db::Connection out;
    out.openToLook(target);
    // Inside double quotes brackets and apostrophes are ordinary characters, so the name can be
    // written here just as it was given.
    auto rows = out.openNative(QStringLiteral("select Surname from \"Kim's [list]]\""));
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->value(0).toString(), QStringLiteral("O'Brien, \"Jr\""));
    EXPECT_EQ(out.openNative(QStringLiteral("select count(*) from art"))->value(0).toInt(), 1);
}

TEST_F(ReportDataExportTest, TheEndingChoosesTheFormatAndAnyOtherEndingTouchesNothing)
{
    struct EndingCase
    {
        const char* file;
        const char* starts; // the written file's first bytes; nullptr: the format error
    };
    // Endings match in any mix of case, as .XLSX, .Db and .TXT show, but must match whole: .htm is
    // accepted and .html refused. A name without an ending is refused as well.
    const EndingCase cases[] = {
        {"a.XLSX", "PK"},       {"b.Db", "SQLite format 3"}, {"c.TXT", "Given Names,"},
        {"d.htm", "<!DOCTYPE"}, {"e.xls", nullptr},          {"f.csv", nullptr},
        {"g", nullptr},         {"h.html", nullptr},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Forgets the messages of the round before, so that the counts below belong to this ending
        // alone.
        dialogs().clear();
        const QString target = homeFile(QString::fromLatin1(c.file));
        {
            // An old file is there in every round, so a good ending must replace it and a bad one
            // must leave its bytes alone. The inner block closes it before the export starts.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("last month's file");
        }
        exportTo(target, {members});
        if (c.starts) {
            EXPECT_TRUE(exportedBytes(target).startsWith(c.starts));
            EXPECT_TRUE(dialogs().messages().isEmpty());
        } else {
            EXPECT_EQ(exportedBytes(target), QByteArray("last month's file"));
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Format Error"));
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Critical);
            EXPECT_TRUE(dialogs().messages().first().text.contains(QStringLiteral(".xlsx")));
        }
    }
    const auto& asked = dialogs().asked().first().file;
    EXPECT_EQ(asked.title, QStringLiteral("Save Extracted Data to"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("xlsx"));
    EXPECT_EQ(asked.filter, QStringLiteral("Talvora database (*.db);;MS Excel Worksheet (*.xlsx);;"
                                           "Text File (*.txt);;HTML File (*.htm)"));
}

TEST_F(ReportDataExportTest, TheWorkbookHasASheetPerExtractWithTypedCells)
{
    const QString target = homeFile(QStringLiteral("members.xlsx"));
    // Sheet names may have at most 31 characters. The first 31 of this name end in a space, which
    // is dropped. The second name has the same start, so it is cut to 27 characters to make room
    // for " (2)", which gives 31 again.
    const QString longName = QStringLiteral("Members of the school by their belts");
    exportTo(
        target,
        {{longName, members.second}, {longName + QStringLiteral(" again"), members.second}, arts});
    EXPECT_EQ(leftInHome(), QStringList{QStringLiteral("members.xlsx")});
    const QString book = workbookPart(target, QStringLiteral("xl/workbook.xml"));
    QStringList sheets;
    for (const auto& m :
         QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\"")).globalMatch(book))
        sheets << m.captured(1);
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("Members of the school by their"),
                                   QStringLiteral("Members of the school by th (2)"),
                                   QStringLiteral("arts")}));
    const QString sheet = workbookPart(target, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The header in bold, the text as text, the fee as a number, the birthday as a date.
    const QString styles = workbookPart(target, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
    EXPECT_TRUE(sheet.contains(QRegularExpression(
        QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Given Names</t></is></c>"))))
        << sheet.toStdString();
    // XML allows quotes and apostrophes in text either plain or escaped, so both spellings pass.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>O'Brien, \"Jr\"</t>")) ||
                sheet.contains(QStringLiteral("<t>O&apos;Brien, &quot;Jr&quot;</t>")))
        << sheet.toStdString();
    // No t attribute means a number, and no s attribute means the default style.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D2\"><v>12.5</v></c>")))
        << sheet.toStdString();
    // The date stays the number 45611 and only its style makes it a date. Style 1 is the header's,
    // so any other from 2 to 9 is accepted without fixing which.
    EXPECT_TRUE(sheet.contains(
        QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"[2-9]\"><v>45611</v></c>"))))
        << sheet.toStdString();
}

TEST_F(ReportDataExportTest, TextIsQuotedWhereNeededWithAFilePerExtract)
{
    const QString target = homeFile(QStringLiteral("roll.txt"));
    // Each column tries one rule of the text format: a comma, a quote, a line break, a null, plain
    // text and bytes.
    db().execNative("create table awkward (comma, quote, [break], empty, plain, bytes)");
    db().execNative(
        "insert into awkward values (?, ?, ?, null, 'plain', x'00')",
        {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("two\nlines")});
    exportTo(target,
             {{QStringLiteral("awkward"), QStringLiteral("select * from awkward")}, members, arts});
    // The first extract takes the chosen name and each later one gets its own name added. The list
    // is sorted, and a space sorts before a dot, so roll.txt comes last.
    EXPECT_EQ(leftInHome(),
              (QStringList{QStringLiteral("roll - arts.txt"), QStringLiteral("roll - members.txt"),
                           QStringLiteral("roll.txt")}));
    // Quotes inside a value are doubled. The line break inside a value stays a bare \n while
    // records end in \r\n, and both the null and the bytes become empty fields.
    EXPECT_EQ(exportedBytes(target),
              QByteArray("comma,quote,break,empty,plain,bytes\r\n"
                         "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,plain,\r\n"));
    EXPECT_EQ(exportedBytes(homeFile(QStringLiteral("roll - members.txt"))),
              QByteArray("Given Names,Surname,DOB,Fee\r\nSean,\"O'Brien, \"\"Jr\"\"\","
                         "2024-11-15,12.5\r\n"));
    EXPECT_EQ(exportedBytes(homeFile(QStringLiteral("roll - arts.txt"))),
              QByteArray("name\r\nBoxing\r\nJudo\r\nKarate\r\n"));
}

TEST_F(ReportDataExportTest, ThePageHasACaptionedTablePerExtractWithTheTextEscaped)
{
    const QString target = homeFile(QStringLiteral("roll.htm"));
    // The caption, the column heading and the cell each hold characters that HTML treats as
    // markup, so each place is checked for escaping.
    exportTo(target, {{QStringLiteral("signs <&>"),
                       QStringLiteral("select '<b>Tom & \"Jo\"</b>' as [who's]")},
                      arts});
    const QString page = QString::fromUtf8(exportedBytes(target));
    EXPECT_EQ(page.count(QStringLiteral("<table")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("<caption>signs &lt;&amp;&gt;</caption>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>who&#39;s</th>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("<td>&lt;b&gt;Tom &amp; &quot;Jo&quot;&lt;/b&gt;</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<caption>arts</caption>")));
    EXPECT_LT(page.indexOf(QStringLiteral("<td>Boxing</td>")),
              page.indexOf(QStringLiteral("<td>Karate</td>")));
}

TEST_F(ReportDataExportTest, AFailingExtractLeavesTheOldFileAndNoHalfMadeOne)
{
    for (const char* name : {"roll.xlsx", "roll.db", "roll.txt", "roll.htm"}) {
        SCOPED_TRACE(name);
        const QString target = homeFile(QString::fromLatin1(name));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("last month's file");
        }
        // Taken after the old file is written, and it also holds the files of earlier rounds, so
        // any difference afterwards comes from this export.
        const QStringList before = leftInHome();
        try {
            // The good extract goes first, so the failure comes when part of the output may
            // already have been made.
            exportTo(target,
                     {arts, {QStringLiteral("gone"), QStringLiteral("select * from nothere")}});
            // Reached only when nothing was thrown; exportdata passes the error on to its caller
            // and does not show it itself.
            ADD_FAILURE() << "the export went on";
        } catch (const talvora::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nothere"))) << e.what();
        }
        EXPECT_EQ(exportedBytes(target), QByteArray("last month's file"));
        EXPECT_EQ(leftInHome(), before);
    }
}

// A window a report runs from: every criterion holds.
class ExportCaller : public QWidget, public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource)
public:
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }
};

TEST_F(ReportDataExportTest, AReportWithoutATemplateExportsAndAFailureIsShownWithItsNumber)
{
    reporting::runSteps().exportdata = &reporting::exportdata;
    // The empty file name makes this a report without a template, which runreport hands to the
    // exportdata step set above.
    db().execNative("insert into reports (db, k, name, file) values ('HQ', 'HQ.r1', 'Roll', '')");
    // KVPARAM is answered by the caller's makesqlparam, whose "(True)" lets the member through.
    db().execNative("insert into reporttables (db, k, reportk, tablename, sql) values ('HQ', "
                    "'HQ.t1', 'HQ.r1', 'members', 'select [Given Names] from members where "
                    "KVPARAM(Selected_Members)')");
    ExportCaller caller;
    dialogs().answerFile(homeFile(QStringLiteral("run.txt")));
    reporting::runreport(QStringLiteral("HQ.r1"), &caller, false);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_TRUE(exportedBytes(homeFile(QStringLiteral("run.txt"))).contains("Sean"));

    db().execNative("update reporttables set sql = 'select * from nothere'");
    dialogs().answerFile(homeFile(QStringLiteral("run.txt")));
    // Unlike a direct call of exportdata, runreport does not throw here: the error becomes a
    // message titled with the report's name.
    reporting::runreport(QStringLiteral("HQ.r1"), &caller, false);
    // The steps are shared by the whole program, so they are put back before the ASSERT below,
    // which would leave the test early on failure.
    reporting::runSteps() = {};
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Roll"));
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(QStringLiteral("Error 1 : ")))
        << dialogs().messages().first().text.toStdString();
    // Still the file of the first run, since the failed second run to the same path must not touch
    // it.
    EXPECT_TRUE(exportedBytes(homeFile(QStringLiteral("run.txt"))).contains("Sean"));
}

} // namespace

#include "ReportDataExportTest.moc"
