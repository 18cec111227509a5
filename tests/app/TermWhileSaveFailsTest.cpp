// SIGTERM, as at logout or shutdown, while the closing's own save fails (the disk reports EIO or
// ENOSPC at the flush, or the school's file was cut short under the program): nobody is there
// to answer a box, so none is shown; what could not be saved goes to the log and standard error,
// and the program ends with success. Boxes show as on a desktop and are never answered, so a
// box opened would keep the program running.
#include "tests/app/ProgramTest.h"

#include <cerrno>

class TermWhileSaveFailsTest : public ProgramTest
{
};

TEST_F(TermWhileSaveFailsTest, NoBoxIsShownAndTheProgramEnds)
{
    struct Case
    {
        const char* name;
        int flushError; // 0: the school's file is cut short instead
        const char* logged;
    };
    const Case cases[] = {
        {"EIO", EIO, "window sizes not saved"},
        {"ENOSPC", ENOSPC, "window sizes not saved"},
        {"cut short", 0, "window sizes not saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = bakerSchool(QStringLiteral("failing-%1").arg(c.flushError));
        const QString failFrom = home + QStringLiteral(".fail");
        QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER) +
                                                     QLatin1Char(':') +
                                                     QStringLiteral(TALVORA_FLUSH_COUNTER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("member"));
        env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("600000"));
        env.insert(QStringLiteral("TALVORA_FLUSH_FAIL"), QString::number(c.flushError));
        env.insert(QStringLiteral("TALVORA_FLUSH_FAIL_FROM"), failFrom);
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        QProcess copy;
        start(copy, env);
        QString errors;
        ASSERT_TRUE(waitToSee(copy, errors, QStringLiteral("menu driver: typed into the member")))
            << errors.toStdString();
        if (c.flushError != 0) {
            QFile made(failFrom);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::resize(home + QStringLiteral("/data.kvd"), 1024));
        }
        copy.terminate();
        errors = endsWithSuccess(copy, errors, 60000);
        EXPECT_FALSE(errors.contains(QStringLiteral("menu driver: asked ")))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.logged))) << errors.toStdString();
        QFile log(home + QStringLiteral("/talvora.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QLatin1String(c.logged)))
            << errors.toStdString();
    }
}
