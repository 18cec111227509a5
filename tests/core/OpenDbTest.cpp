// Opening the school database at start-up: finding it through the settings store, creating a
// new one, and refusing a database of another version or a file that is not one.
#include "core/DBCalls.h"
#include "core/Registry.h"
#include "platform/db/Connection.h"
#include "tests/support/NoDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>

using namespace DBCalls;

class OpenDbTest : public NoDatabaseTest
{
protected:
    static QString storedLocation()
    {
        return Registry::getregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                      "DB Location", "<none>");
    }
};

TEST_F(OpenDbTest, AnEmptyHomeGetsANewDatabaseWithItsOwnSiteCode)
{
    ASSERT_EQ(storedLocation(), "<none>");
    EXPECT_EQ(opendb(), OpenResult::Opened);
    const QString path = homeFile("data.kvd");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(gDBPath(), path);
    EXPECT_EQ(storedLocation(), path);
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
        ASSERT_EQ(opendb(), OpenResult::Opened);
        const QString database = home + "/data.kvd";
        EXPECT_EQ(gDBPath(), database);
        EXPECT_TRUE(QFile::exists(database));
        QSettings settings(home + "/Talvora.conf", QSettings::IniFormat);
        EXPECT_EQ(settings.value("HKEY_LOCAL_MACHINE/Software/Corvessa/Talvora/DB Location"),
                  database);
    }
    // The first one's settings still point at its own database.
    qputenv("TALVORA_HOME", homes.first().toUtf8());
    EXPECT_EQ(storedLocation(), homes.first() + "/data.kvd");
}

TEST_F(OpenDbTest, AnEmptyStoredLocationMeansTheDefault)
{
    Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                            "DB Location", "");
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(gDBPath(), homeFile("data.kvd"));
    EXPECT_EQ(storedLocation(), homeFile("data.kvd"));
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
        const QString path = homeFile(QStringLiteral("%1.kvd").arg(c.name));
        prepareDatabase(path, c.change);
        Registry::saveregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                "DB Location", path);
        dialogs().clear();
        EXPECT_EQ(opendb(), OpenResult::WrongVersion);
        EXPECT_FALSE(gConn().isOpen());
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message shown = dialogs().messages()[0];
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

TEST_F(OpenDbTest, ADatabaseWithoutASiteCodeGetsOneOnce)
{
    const QString path = homeFile("data.kvd");
    prepareDatabase(path, "delete from [System Variables] where variable='Site Code'");
    ASSERT_EQ(opendb(), OpenResult::Opened);
    const QString site = gDB();
    EXPECT_FALSE(site.isEmpty());
    EXPECT_FALSE(site.contains('.'));
    EXPECT_EQ(getsysvar("Site Code", ""), site);
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(gDB(), site);
}
