// Opening the school database at start-up: finding it through the settings store, creating a
// new one, and refusing a database of another version or a file that is not one.
#include "core/BackgroundCheck.h"
#include "core/DBCalls.h"
#include "core/Registry.h"
#include "core/WholeFileCheck.h"
#include "platform/db/Connection.h"
#include "tests/support/NoDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QTest>

using namespace DBCalls;

class OpenDbTest : public NoDatabaseTest
{
protected:
    static QString storedLocation()
    {
        return Registry::getregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                      "DB Location", "<none>");
    }
    // opendb, and the check of the whole file it starts, through to its end: only a file that
    // passed has its location remembered.
    static OpenResult openChecked()
    {
        const OpenResult result = opendb();
        if (result == OpenResult::Opened) {
            EXPECT_TRUE(QTest::qWaitFor(
                [] { return WholeFileCheck::check()->result().has_value(); }, 20000));
        }
        return result;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens a copy of the schema's database changed by `change` as the stored location, which
    // must be refused with `result`: the one message shown, the file as it was.
    Dialogs::Message refusalOf(const char* name, const char* change, OpenResult result)
    {
        const QString path = homeFile(QStringLiteral("%1.kvd").arg(QLatin1String(name)));
        prepareDatabase(path, QLatin1String(change));
        Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                "DB Location", path);
        const QByteArray before = bytesOf(path);
        dialogs().clear();
        EXPECT_EQ(opendb(), result);
        EXPECT_FALSE(gConn().isOpen());
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(dialogs().messages().size(), 1);
        return dialogs().messages().value(0);
    }
};

TEST_F(OpenDbTest, AnEmptyHomeGetsANewDatabaseWithItsOwnSiteCode)
{
    ASSERT_EQ(storedLocation(), "<none>");
    EXPECT_EQ(openChecked(), OpenResult::Opened);
    const QString path = homeFile("data.kvd");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(gDBPath(), path);
    // Kept relative to the home folder, so that a copy of the folder opens its own file.
    EXPECT_EQ(storedLocation(), "data.kvd");
    EXPECT_TRUE(gConn().isOpen());
    EXPECT_EQ(getsysvar("DB Version", ""), "3.3.2");
    EXPECT_EQ(gConn().scalarNative("select count(*) from members where k='NEWINSTALL'"), 1);
    EXPECT_TRUE(dialogs().messages().isEmpty());

    // The site code is made once and kept in the database.
    const QString site = gDB();
    EXPECT_EQ(site.size(), 6);
    EXPECT_EQ(getsysvar("Site Code", ""), site);
    closedb();
    EXPECT_FALSE(gConn().isOpen());
    EXPECT_TRUE(gDB().isEmpty()) << "closedb ends the session";
    EXPECT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(gDB(), site);
}

TEST_F(OpenDbTest, TheStoredLocationIsUsedAndTheConnectStringNamesIt)
{
    const QString path = homeFile("school/talvora.kvd");
    QDir().mkpath(homeFile("school"));
    prepareDatabase(
        path, "update [System Variables] set value='Test Dojang' where variable='Organisation'");
    Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                            "DB Location", path);
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(getsysvar("Organisation", ""), "Test Dojang");
    EXPECT_EQ(gDB(), "HQ");
    EXPECT_FALSE(QFile::exists(homeFile("data.kvd")));

    Db::Connection second;
    second.open(connectstring(), false);
    EXPECT_EQ(second.path(), path);
}

TEST_F(OpenDbTest, TheConnectStringNamesALocationHoldingSemicolonsAndEquals)
{
    const QString folder = homeFile("Smith; Lee=Partners");
    const QString path = folder + "/talvora.kvd";
    QDir().mkpath(folder);
    prepareDatabase(path, {});
    Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                            "DB Location", path);
    ASSERT_EQ(opendb(), OpenResult::Opened);

    Db::Connection second;
    second.open(connectstring(), false);
    EXPECT_EQ(second.path(), path);
}

// A home folder is a whole installation: a second one of the same user gets a database of its
// own, not the one the first one's settings point at.
TEST_F(OpenDbTest, EachHomeFolderKeepsItsOwnSettingsAndDatabase)
{
    const QStringList homes{homeFile("first"), homeFile("second")};
    for (const QString& home : homes) {
        SCOPED_TRACE(home.toStdString());
        qputenv("TALVORA_HOME", home.toUtf8());
        closedb();
        ASSERT_EQ(openChecked(), OpenResult::Opened);
        const QString database = home + "/data.kvd";
        EXPECT_EQ(gDBPath(), database);
        EXPECT_TRUE(QFile::exists(database));
        QSettings settings(home + "/Talvora.conf", QSettings::IniFormat);
        EXPECT_EQ(settings.value("HKEY_LOCAL_MACHINE/Software/Corvessa/Talvora/DB Location"),
                  "data.kvd");
    }
    // The first one's settings still point at its own database.
    qputenv("TALVORA_HOME", homes.first().toUtf8());
    EXPECT_EQ(storedLocation(), "data.kvd");
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(gDBPath(), homes.first() + "/data.kvd");
}

// A home folder copied to make a practice school, with its settings as an older Talvora kept
// them (the original's file by its absolute path) or as kept now: the copy opens and changes
// its own file, the original's stays byte for byte as it was; a location outside the home
// folder stays as it was set.
TEST_F(OpenDbTest, ACopiedHomeFolderOpensAndChangesOnlyItsOwnFile)
{
    const QString outside = homeFile("shared/school.kvd");
    QDir().mkpath(homeFile("shared"));
    prepareDatabase(outside, {});
    struct Case
    {
        const char* name;
        bool olderSettings;
        bool outsideFile;
    };
    const Case cases[] = {{"kept relative", false, false},
                          {"older absolute location", true, false},
                          {"a file outside the home folder", false, true}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = homeFile(QStringLiteral("original-%1").arg(index));
        const QString copy = homeFile(QStringLiteral("copy-%1").arg(index++));
        QDir().mkpath(original);
        qputenv("TALVORA_HOME", original.toUtf8());
        closedb();
        if (c.outsideFile)
            Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                    "DB Location", outside);
        ASSERT_EQ(openChecked(), OpenResult::Opened);
        closedb();
        if (c.olderSettings)
            Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                    "DB Location", original + "/data.kvd");
        QDir().mkpath(copy);
        for (const QString& name : QDir(original).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(original + "/" + name, copy + "/" + name));
        const QByteArray originalBytes = bytesOf(original + "/data.kvd");
        const QByteArray outsideBefore = bytesOf(outside);

        qputenv("TALVORA_HOME", copy.toUtf8());
        ASSERT_EQ(openChecked(), OpenResult::Opened);
        EXPECT_EQ(gDBPath(), c.outsideFile ? outside : copy + "/data.kvd");
        EXPECT_EQ(storedLocation(), c.outsideFile ? outside : QStringLiteral("data.kvd"));
        setsysvar("Organisation", "Practice School");
        closedb();
        EXPECT_EQ(bytesOf(original + "/data.kvd"), originalBytes);
        if (!c.outsideFile) {
            EXPECT_EQ(bytesOf(outside), outsideBefore);
            EXPECT_NE(bytesOf(copy + "/data.kvd"), originalBytes);
        }
    }
}

TEST_F(OpenDbTest, AnEmptyStoredLocationMeansTheDefault)
{
    Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                            "DB Location", "");
    ASSERT_EQ(openChecked(), OpenResult::Opened);
    EXPECT_EQ(gDBPath(), homeFile("data.kvd"));
    EXPECT_EQ(storedLocation(), "data.kvd");
    EXPECT_TRUE(QFile::exists(homeFile("data.kvd")));
}

TEST_F(OpenDbTest, AnotherVersionShowsTheVersionErrorAndOpensNothing)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    const Case cases[] = {
        {"3.3.1", "update [System Variables] set value='3.3.1' where variable='DB Version'"},
        {"no row", "delete from [System Variables] where variable='DB Version'"},
        {"null", "update [System Variables] set value=null where variable='DB Version'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialogs::Message shown = refusalOf(c.name, c.change, OpenResult::WrongVersion);
        const QString path = homeFile(QStringLiteral("%1.kvd").arg(c.name));
        EXPECT_EQ(shown.title, "DB Version Error");
        EXPECT_EQ(shown.text,
                  QStringLiteral("I'm sorry, it appears that the version of the database '%1' "
                                 "is not 3.3.2, please run the data upgrader to bring your "
                                 "database file up to date, then restart Talvora.")
                      .arg(path));
        EXPECT_EQ(shown.icon, Dialogs::Icon::Critical);
    }
}

TEST_F(OpenDbTest, AFileThatIsNotADatabaseIsAFatalError)
{
    const QString path = homeFile("data.kvd");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("This is a letter to the members, not a database.\n").repeated(200));
    file.close();
    const qint64 size = QFileInfo(path).size();

    EXPECT_EQ(opendb(), OpenResult::Failed);
    EXPECT_FALSE(gConn().isOpen());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "FATAL DB Error");
    EXPECT_TRUE(dialogs().messages()[0].text.startsWith(
        QStringLiteral("The file '%1' is not a Talvora database").arg(path)));
    EXPECT_EQ(dialogs().messages()[0].icon, Dialogs::Icon::Critical);
    // The file is left as it was.
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST_F(OpenDbTest, ALocationThatCannotHoldADatabaseIsAFatalError)
{
    const QString path = homeFile("no-such-folder/data.kvd");
    Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                            "DB Location", path);
    EXPECT_EQ(opendb(), OpenResult::Failed);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "FATAL DB Error");
    EXPECT_TRUE(dialogs().messages()[0].text.contains("does not exist"));
    EXPECT_TRUE(dialogs().messages()[0].text.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

// A database, or its folder, that is a symbolic link reaching no file is named as what it is,
// a dangling link or a loop of links, never blamed on permissions; nothing is made through it
// and the links stay as they were.
TEST_F(OpenDbTest, ALinkThatReachesNoFileIsNamedAsSuch)
{
    struct Case
    {
        const char* name;
        const char* location;                         // opened, under the case's folder
        QList<QPair<const char*, const char*>> links; // link, its target
        const char* said;
    };
    const Case cases[] = {
        {"dangling", "data.kvd", {{"data.kvd", "gone/data.kvd"}}, "which does not exist"},
        {"dangling into a folder that is there",
         "data.kvd",
         {{"data.kvd", "missing.kvd"}},
         "which does not exist"},
        {"itself", "data.kvd", {{"data.kvd", "data.kvd"}}, "loop"},
        {"two links", "data.kvd", {{"data.kvd", "other.kvd"}, {"other.kvd", "data.kvd"}}, "loop"},
        {"folder dangling", "school/data.kvd", {{"school", "gone"}}, "which does not exist"},
        {"folder loop", "school/data.kvd", {{"school", "school"}}, "loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = homeFile(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [link, target] : c.links)
            ASSERT_TRUE(QFile::link(QString::fromLatin1(target),
                                    QDir(folder).filePath(QString::fromLatin1(link))));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                          QDir::NoDotAndDotDot | QDir::Hidden);
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.location));
        Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                "DB Location", path);
        dialogs().clear();

        EXPECT_EQ(opendb(), OpenResult::Failed);
        EXPECT_FALSE(gConn().isOpen());
        ASSERT_EQ(dialogs().messages().size(), 1);
        const QString said = dialogs().messages()[0].text;
        EXPECT_EQ(dialogs().messages()[0].title, "FATAL DB Error");
        EXPECT_TRUE(said.contains(QStringLiteral("symbolic link"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(
            QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(c.links[0].first)))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("start Talvora again"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("permission"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("may not read"))) << said.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                         QDir::Hidden),
                  before);
        for (const auto& [link, target] : c.links)
            EXPECT_EQ(QFileInfo(QDir(folder).filePath(QString::fromLatin1(link))).symLinkTarget(),
                      QDir(folder).absoluteFilePath(QString::fromLatin1(target)));
    }
}

// Another site code would give new records the keys of another school: a database that has lost
// its own is refused as it is, never given a new one.
TEST_F(OpenDbTest, ADatabaseWithoutItsSiteCodeIsRefusedAndGetsNoNewOne)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    const Case cases[] = {
        {"no row", "delete from [System Variables] where variable='Site Code'"},
        {"empty", "update [System Variables] set value='' where variable='Site Code'"},
        {"null", "update [System Variables] set value=null where variable='Site Code'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dialogs::Message shown = refusalOf(c.name, c.change, OpenResult::Failed);
        const QString path = homeFile(QStringLiteral("%1.kvd").arg(c.name));
        EXPECT_TRUE(gDB().isEmpty());
        EXPECT_EQ(shown.title, "FATAL DB Error");
        EXPECT_EQ(shown.text,
                  QStringLiteral("The database '%1' lacks the system variable \"Site Code\", "
                                 "which every record key of the school starts with. Talvora does "
                                 "not make a new one up for a school's database: restore a copy "
                                 "of the database that has it, then start Talvora again.")
                      .arg(path));
    }
}

// Every gap is named at once, in the schema's order, so that one look tells what the copy lacks;
// saved queries and stored figures, which the program makes again, are no gap.
TEST_F(OpenDbTest, AnIncompleteDatabaseNamesEveryGapAndOpensWhenOnlyWhatCanBeMadeIsMissing)
{
    const QString path = homeFile("data.kvd");
    prepareDatabase(path, "DROP TABLE ledger; DROP TABLE [Fee Groups];"
                          "ALTER TABLE Members DROP COLUMN [Other Names];");
    EXPECT_EQ(opendb(), OpenResult::Failed);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].text.startsWith(
        QStringLiteral(
            "The database '%1' lacks the column [Other Names] of the table [Members], the "
            "table [ledger] and the table [Fee Groups], which this version of Talvora "
            "needs.")
            .arg(path)))
        << dialogs().messages()[0].text.toStdString();
    EXPECT_EQ(storedLocation(), "<none>");

    QFile::remove(path);
    prepareDatabase(path, "DROP VIEW [Fee Group Links - active]; DROP TABLE [member money];");
    dialogs().clear();
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(gConn().scalarNative("select count(*) from [Fee Group Links - active]"), 0);
    EXPECT_EQ(gConn().scalarNative("select count(*) from [member money]"),
              gConn().scalarNative("select count(*) from members where k is not null"));
}
