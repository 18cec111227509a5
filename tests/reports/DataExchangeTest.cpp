// Output databases made from the template database, the Save dialog their callers share, safe
// file names, and the query model's version.
#include "reports/DataExchange.h"

#include "core/HomeFolder.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "reports/QueryModelInstall.h"
#include "reports/QueryModelVersion.h"
#include "tests/support/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file. Tests comparing two
// files therefore also check for the SQLite header, or two unreadable files would count as equal.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or replaces its contents; the QFile destructor closes it, so the bytes are on
// disk when the caller goes on. ASSERT_TRUE needs a function returning void, and its failure
// leaves only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The `info` rows of an output database in the order they were written, "name=value;...".
QString infoRows(Db::Connection& out)
{
    // Ordered by rowid because SQLite promises no order without it, and the tests compare the
    // order of writing.
    auto rows = out.openNative(QStringLiteral("select name, value from info order by rowid"));
    QStringList shown;
    for (; !rows->eof(); rows->moveNext())
        shown << rows->value(0).toString() + QLatin1Char('=') + rows->value(1).toString();
    return shown.join(QLatin1Char(';'));
}

class DataExchangeTest : public SchemaTest
{
};

TEST_F(DataExchangeTest, EachCallerGetsTheTemplateWithItsInfoRowsInOrder)
{
    // One call of newexportdb and what must come of it. With askFile the path comes from the Save
    // dialog, otherwise from the caller's fileName.
    struct CallerCase
    {
        const char* kind;
        bool askFile;
        const char* defaultName;
        const char* title;  // of the Save dialog; nullptr: none shown
        const char* filter; // as the dialog is given it
        const char* suffix;
        const char* offered; // the name the dialog offers
    };
    // The offered name is the default name made safe: in "Fees: a/b?" the colon, slash and
    // question mark each become an underscore while the space stays, giving "Fees_ a_b_".
    const CallerCase cases[] = {
        {"Reports", true, "", "Export Reports to", "Talvora Reports File (*.kvr)", "kvr", ""},
        {"DESIGN_DB", true, "Fees: a/b?", "Save Report Design DB to", "Talvora database (*.db)",
         "db", "Fees_ a_b_"},
        {"Report Data Export", false, "", nullptr, nullptr, nullptr, nullptr},
        {"merge", false, "", nullptr, nullptr, nullptr, nullptr},
    };
    for (const CallerCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The recorder keeps every dialog it was asked for, so it is emptied for each case;
        // otherwise the count of one below would include earlier cases.
        dialogs().clear();
        const QString target = homeFile(QLatin1String(c.kind) + QStringLiteral(".out"));
        QString fileName;
        if (c.askFile)
            dialogs().answerFile(target);
        else
            fileName = target;
        auto out = DataExchange::newexportdb(
            c.askFile, fileName, QString::fromLatin1(c.kind), QStringLiteral("start text"),
            QStringLiteral("end text"), QString::fromLatin1(c.defaultName));
        ASSERT_TRUE(out);
        // Whichever way the path came in, the caller's fileName holds it afterwards.
        EXPECT_EQ(fileName, target);
        EXPECT_EQ(out->path(), target);
        EXPECT_EQ(infoRows(*out), QStringLiteral("type=%1;startdate=start text;enddate=end "
                                                 "text;database=HQ")
                                      .arg(QLatin1String(c.kind)));
        // The count also proves that the table exists, since the query would fail without it.
        EXPECT_EQ(out->scalarNative(QStringLiteral("select count(*) from [binary]")).toInt(), 0);
        if (c.title) {
            ASSERT_EQ(dialogs().asked().size(), 1);
            const auto& asked = dialogs().asked().first();
            EXPECT_EQ(asked.kind, Dialogs::RecordingDialogs::Kind::SaveFile);
            EXPECT_EQ(asked.file.title, QLatin1String(c.title));
            EXPECT_EQ(asked.file.filter, QLatin1String(c.filter));
            EXPECT_EQ(asked.file.defaultSuffix, QLatin1String(c.suffix));
            EXPECT_EQ(asked.file.fileName, QLatin1String(c.offered));
        } else {
            EXPECT_TRUE(dialogs().asked().isEmpty());
        }
        // The connection must be closed before the look at the folder: SQLite may keep journal
        // files beside a database for as long as it is open.
        out.reset();
        // Closed, the output is one file: no journal of any kind beside it.
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    }
}

TEST_F(DataExchangeTest, TheCopyReplacesTheTargetByteForByteAndDropsItsOldJournals)
{
    const QString target = homeFile(QStringLiteral("old.db"));
    writeBytes(target, "an older file of that name");
    // Leftovers like these are dangerous beside a new file of the same name, because SQLite can
    // take a journal for unfinished work on that database and apply it when opening.
    writeBytes(target + QStringLiteral("-journal"), "its journal");
    writeBytes(target + QStringLiteral("-wal"), "its log");

    DataExchange::copytemplate(target);

    const QByteArray copy = fileBytes(target);
    EXPECT_EQ(copy, fileBytes(DataExchange::templatePath()));
    // Rules out that both reads failed and two empty results were compared.
    EXPECT_TRUE(copy.startsWith("SQLite format 3"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    // The template holds what every output needs and none of the tables copied into it.
    Db::Connection look;
    look.openToLook(target);
    // Gives one text per table, its name followed by its columns in brackets, such as
    // "info(name,value)". Any further table in the template would lengthen the joined result and
    // fail the test.
    auto tables = look.openNative(QStringLiteral(
        "select m.name || '(' || group_concat(p.name, ',') || ')' from sqlite_master m, "
        "pragma_table_info(m.name) p where m.type = 'table' group by m.name order by m.name"));
    QStringList shown;
    for (; !tables->eof(); tables->moveNext())
        shown << tables->value(0).toString();
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("binary(id,data) info(name,value)"));
}

TEST_F(DataExchangeTest, TheTemplateComesIntoTheHomeFolderWhenMissingAndIsThenLeftAlone)
{
    const QString home = HomeFolder::filePath(QStringLiteral("template.kve"));
    // Takes away a template that may already be there, so that templatePath has to install one.
    // The result does not matter, because the file may be absent.
    QFile::remove(home);
    EXPECT_EQ(DataExchange::templatePath(), home);
    const QByteArray installed = fileBytes(home);
    EXPECT_TRUE(installed.startsWith("SQLite format 3"));
    // A school's own template is theirs: it is copied, never replaced.
    Db::Connection own;
    own.open(home, false);
    own.execNative(QStringLiteral("create table [school] (v)"));
    // Closed before the bytes are read, so that the new table is in the file itself.
    own.close();
    const QByteArray changed = fileBytes(home);
    // Without a real difference the comparisons below could not tell the school's template from
    // the installed one.
    ASSERT_NE(changed, installed);
    DataExchange::copytemplate(homeFile(QStringLiteral("copy.db")));
    EXPECT_EQ(fileBytes(homeFile(QStringLiteral("copy.db"))), changed);
    EXPECT_EQ(fileBytes(home), changed);
}

TEST_F(DataExchangeTest, CancelOrAnUnwritableTargetMakesNothing)
{
    QString fileName = QStringLiteral("left as it was");
    dialogs().answerFile(QString());
    EXPECT_FALSE(DataExchange::newexportdb(true, fileName, QStringLiteral("Reports"),
                                           QStringLiteral("s"), QStringLiteral("e"), QString()));
    // On Cancel newexportdb empties the caller's name and returns no connection; savedialog,
    // tested below, leaves its output arguments alone instead.
    EXPECT_EQ(fileName, QString());
    EXPECT_EQ(QDir(homePath()).entryList({QStringLiteral("*.kvr")}), QStringList());

    // Not const, because newexportdb takes the name by reference and may change it.
    QString missingFolder = homeFile(QStringLiteral("no folder/package.kvr"));
    try {
        DataExchange::newexportdb(false, missingFolder, QStringLiteral("merge"),
                                  QStringLiteral("s"), QStringLiteral("e"), QString());
        ADD_FAILURE() << "a database was made in a missing folder";
    } catch (const talvora::Error& e) {
        // The message must name the path in the form the platform shows it, hence the native
        // separators.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(missingFolder))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(homeFile(QStringLiteral("no folder"))));
}

TEST_F(DataExchangeTest, SaveDialogHandsBackTheFolderAndBareNameOrNothingOnCancel)
{
    // Filled beforehand so that Cancel can be seen to leave both values untouched.
    QString folder = QStringLiteral("kept");
    QString fileTitle = QStringLiteral("kept too");
    dialogs().answerFile(QString());
    EXPECT_EQ(DataExchange::savedialog(QStringLiteral("Save Extracted Data to"),
                                       QStringLiteral("xlsx"),
                                       QStringLiteral("Text File (*.txt)|*.txt|HTML File|*.htm"),
                                       QString(), folder, fileTitle),
              QString());
    EXPECT_EQ(folder, QStringLiteral("kept"));
    EXPECT_EQ(fileTitle, QStringLiteral("kept too"));
    // Description and pattern pairs split by "|" become Qt entries split by ";;". A description
    // that already shows its pattern is kept; "HTML File" lacks one and gets "(*.htm)" added.
    EXPECT_EQ(dialogs().asked().first().file.filter,
              QStringLiteral("Text File (*.txt);;HTML File (*.htm)"));

    dialogs().answerFile(QStringLiteral("/srv/school/exports/Roll 2024.xlsx"));
    EXPECT_EQ(DataExchange::savedialog(QStringLiteral("t"), QStringLiteral("xlsx"), QString(),
                                       QStringLiteral("Roll <2024>"), folder, fileTitle),
              QStringLiteral("/srv/school/exports/Roll 2024.xlsx"));
    // The path is cut after its last slash, so the folder keeps the slash and folder plus title
    // give the full path again.
    EXPECT_EQ(folder, QStringLiteral("/srv/school/exports/"));
    EXPECT_EQ(fileTitle, QStringLiteral("Roll 2024.xlsx"));
    // Uses last(), because the cancelled dialog is still first in the record.
    EXPECT_EQ(dialogs().asked().last().file.fileName, QStringLiteral("Roll _2024_"));
}

TEST(SafeFileNameTest, ReplacesTheCharactersNoFileNameMayHoldAndKeepsTheLength)
{
    // Eight characters, each tried alone between two letters; each becomes one underscore, so a
    // name never changes its length.
    const QString unsafe = QStringLiteral("\\/:?\"<>|");
    for (const QChar c : unsafe) {
        const QString name = QStringLiteral("a") + c + QStringLiteral("b");
        EXPECT_EQ(DataExchange::safefilename(name), QStringLiteral("a_b")) << int(c.unicode());
    }
    // The asterisk is not among the replaced characters, and brackets, spaces and accented letters
    // stay as well.
    const QString kept = QStringLiteral("Belt *test* 2024-11 (Mon) é.rpt");
    EXPECT_EQ(DataExchange::safefilename(kept), kept);
    EXPECT_EQ(DataExchange::safefilename(QStringLiteral("x/y:z")).size(), 5);
}

TEST(ParseVersionTest, ReadsMajorMinorBuildOrKeepsTheCallersMinorAndBuild)
{
    struct VersionCase
    {
        const char* text;
        qint32 major, minor, build; // the caller starts with 9, 8, 7
    };
    // A text of the form a.b/c has each part read as a number: blanks and trailing letters are
    // dropped, and an empty or non-numeric part gives 0. Any other shape, such as "1.2" or
    // "1.2.3/4", sets major to 0 and leaves the caller's 8 and 7 alone.
    const VersionCase cases[] = {
        {"1.2/3", 1, 2, 3},   {" 4 .5/6x", 4, 5, 6},
        {"1.2", 0, 8, 7},     {"a.b/c", 0, 0, 0},
        {"", 0, 8, 7},        {"1.2.3/4", 0, 8, 7},
        {"1.2/3/4", 0, 8, 7}, {"12.034/99999", 12, 34, 99999},
        {"3./", 3, 0, 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        qint32 major = 9, minor = 8, build = 7;
        DataExchange::parseversion(QString::fromLatin1(c.text), major, minor, build);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(build, c.build);
    }
}

TEST_F(DataExchangeTest, TheModelsVersionIsReadFromTheFileBesideIt)
{
    const QString versionFile = QueryModelInstall::modelPath() + QStringLiteral(".version");
    // The folder may not exist yet, and writeBytes creates only the file.
    QDir().mkpath(QFileInfo(versionFile).path());
    writeBytes(versionFile, "2.7/41\n");
    QString text = QStringLiteral("stale");
    qint32 major = -1, minor = 0, build = 0;
    DataExchange::structversion(text, major, minor, build);
    EXPECT_EQ(text, QStringLiteral("2.7/41"));
    // The extra brackets keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::array{major, minor, build}), (std::array{2, 7, 41}));

    QFile::remove(versionFile);
    major = -1, minor = 0, build = 0;
    DataExchange::structversion(text, major, minor, build);
    // Without the file the text is emptied, not left over from the first call, and major goes from
    // -1 to 0.
    EXPECT_EQ(text, QString());
    EXPECT_EQ((std::array{major, minor, build}), (std::array{0, 0, 0}));
}

} // namespace
