// The program started on a school with members and ended from the member browser's File menu,
// the item chosen with the mouse as a user chooses it, or by closing the browser, its last main
// window: it ends by itself, with success. (On
// this platform the exit question takes its default answer, Yes.) Asked through its logging
// rules, the start says when the browser is shown.
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"

class ProgramExitTest : public ProgramTest
{
protected:
    // Runs the program on the school with the driver doing `item`; what it wrote to standard
    // error, once it has ended by itself with success.
    QString runUntilItEnds(const QString& item, const QString& loggingRules = {})
    {
        const QString root = homePath();
        const QString home = homeFile(QStringLiteral("school"));
        QDir().mkpath(home);
        copySchemaDatabase(QDir(home).filePath(QStringLiteral("data.kvd")),
                           QString::fromLatin1(kBakerSchool));
        QProcessEnvironment env = environment(root, home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), item);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);

        QProcess copy;
        start(copy, env);
        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        const QString errors = QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
        // The day's jobs ran while the school was open, never after its database closed.
        EXPECT_FALSE(errors.contains(QStringLiteral("not open"))) << errors.toStdString();
        return errors;
    }
};

TEST_F(ProgramExitTest, FileExitFromTheBrowserEndsWithSuccess)
{
    const QString errors = runUntilItEnds(QStringLiteral("E&xit"));
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: choosing the item")))
        << errors.toStdString();
    // Unasked, the start does not say when its first window is shown.
    EXPECT_FALSE(errors.contains(QStringLiteral("first main window"))) << errors.toStdString();
}

TEST_F(ProgramExitTest, AskedTheStartSaysOnceWhenTheBrowserIsShown)
{
    const QString errors =
        runUntilItEnds(QStringLiteral("E&xit"), QStringLiteral("talvora.startup.shown.info=true"));
    const QStringList said =
        errors.split(QLatin1Char('\n')).filter(QStringLiteral("the first main window is shown"));
    ASSERT_EQ(said.size(), 1) << errors.toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("frmStudents"))) << said[0].toStdString();
    // Said once the browser is up, before anyone could use it.
    EXPECT_LT(errors.indexOf(said[0]), errors.indexOf(QStringLiteral("menu driver: the browser")))
        << errors.toStdString();
}

TEST_F(ProgramExitTest, ClosingTheLastMainWindowEndsWithSuccess)
{
    const QString errors = runUntilItEnds(QStringLiteral("close"));
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: closing the browser window")))
        << errors.toStdString();
}
