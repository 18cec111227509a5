// The program started on a school with members and ended from the member browser's File menu,
// the item chosen with the mouse as a user chooses it: it ends by itself, with success. (On
// this platform the exit question takes its default answer, Yes.)
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"

namespace {

// The school after its first-run set-up, with a family of three at its one location.
const char* const kSchool =
    "INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.f1', 'Baker');"
    "INSERT INTO dojangs (db, k, dojang) VALUES ('HQ', 'HQ.d1', 'Main Hall');"
    "UPDATE members SET k = 'HQ.1', [Given Names] = 'Pat', Surname = 'Baker', Family = 'HQ.f1',"
    " dojang = 'HQ.d1' WHERE k = 'NEWINSTALL';"
    "UPDATE [System Variables] SET value = 'HQ.1' WHERE variable = 'Instructor';"
    "UPDATE [System Variables] SET value = 'Baker Karate' WHERE variable = 'Organisation';"
    "INSERT INTO [Instructor Display] VALUES ('HQ.1', 'HQ.d1');"
    "INSERT INTO members (db, k, [Given Names], Surname, Family, dojang, active) VALUES"
    " ('HQ', 'HQ.2', 'Robin', 'Baker', 'HQ.f1', 'HQ.d1', 1),"
    " ('HQ', 'HQ.3', 'Sam', 'Baker', 'HQ.f1', 'HQ.d1', 1);";

} // namespace

class ProgramExitTest : public ProgramTest
{
};

TEST_F(ProgramExitTest, FileExitFromTheBrowserEndsWithSuccess)
{
    const QString root = homePath();
    const QString home = homeFile(QStringLiteral("school"));
    QDir().mkpath(home);
    copySchemaDatabase(QDir(home).filePath(QStringLiteral("data.kvd")),
                       QString::fromLatin1(kSchool));
    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("E&xit"));

    QProcess copy;
    start(copy, env);
    const bool ended = copy.waitForFinished(60000);
    stop(copy);
    const QString errors = QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_TRUE(ended) << errors.toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: choosing the item")))
        << errors.toStdString();
}
