// Closing the program while a message box waits over a record window, with the boxes shown as
// on a desktop (each runs its own loop, over the window it belongs to, and is answered only
// after the closing check has ticked under it): the member window's "Save Changes", the
// transaction window's box from its drawer button pressed as Exit is confirmed, and a
// transaction whose Amount Received is no amount. Each run ends by itself with success, freed
// memory spoiled so that a window deleted under its box shows at once.
#include "platform/db/Connection.h"
#include "tests/app/ProgramTest.h"

#include <memory>
#include <vector>

class ClosingUnderBoxesTest : public ProgramTest
{
};

TEST_F(ClosingUnderBoxesTest, ClosingWithABoxOpenOverARecordWindowEndsWithSuccess)
{
    struct Case
    {
        const char* drive;
        const char* box; // the box that waits over the record window
        int asked;       // how many times it is asked
    };
    const Case cases[] = {
        {"member-close", "\"Save Changes\"", 1},
        {"till-drawer", "\"No Cashdrawer\"", 1},
        {"till-amount", "\"Close Without Saving\"", 1},
    };
    constexpr int kRuns = 2;
    struct Run
    {
        const Case* c;
        std::unique_ptr<QProcess> copy;
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        for (int i = 0; i < kRuns; ++i) {
            const QString home =
                bakerSchool(QStringLiteral("%1-%2").arg(QLatin1String(c.drive)).arg(i));
            QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
            env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QLatin1String(c.drive));
            // Longer than the closing check's second.
            env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("1500"));
            env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
            env.insert(QStringLiteral("GLIBC_TUNABLES"),
                       QStringLiteral("glibc.malloc.tcache_count=0"));
            runs.push_back({&c, std::make_unique<QProcess>()});
            start(*runs.back().copy, env);
        }
    }
    for (Run& run : runs) {
        SCOPED_TRACE(run.c->drive);
        const bool ended = run.copy->waitForFinished(90000);
        stop(*run.copy);
        const QString errors = QString::fromLocal8Bit(run.copy->readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(run.copy->exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(run.copy->exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(errors.count(QStringLiteral("menu driver: asked ") + QLatin1String(run.c->box)),
                  run.c->asked)
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: closing the browser window")))
            << errors.toStdString();
        // The closing waited for each box to be answered: none was taken away under its caller.
        EXPECT_EQ(errors.count(QStringLiteral("menu driver: answering ")),
                  errors.count(QStringLiteral("menu driver: asked ")))
            << errors.toStdString();
    }
}

// SIGTERM, as at logout or shutdown: the program closes as File > Exit does, asking nothing, also
// while a box waits over a record window (it is answered with what changes nothing), and while a
// context menu, a combo box's list or a drag is open (each ends as on Escape); typed changes go
// unsaved, the process ends with success and leaves the school's file closed.
TEST_F(ClosingUnderBoxesTest, SigtermClosesTheProgramAskingNothing)
{
    struct Case
    {
        const char* drive;
        const char* boxes; // shown and held that long; empty: not shown
        const char* sendWhen;
    };
    const Case cases[] = {
        {"member", "", "menu driver: typed into the member window"},
        {"member-close", "3000", "menu driver: asked \"Save Changes\""},
        {"context-menu", "", "menu driver: a context menu is open"},
        {"combo-popup", "", "menu driver: a combo box's list is open"},
        {"drag", "", "menu driver: a drag is under way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        const QString home = bakerSchool(QStringLiteral("term-%1").arg(QLatin1String(c.drive)));
        QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QLatin1String(c.drive));
        if (*c.boxes)
            env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QLatin1String(c.boxes));
        env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        QProcess copy;
        start(copy, env);
        QString errors;
        ASSERT_TRUE(waitToSee(copy, errors, QLatin1String(c.sendWhen))) << errors.toStdString();
        copy.terminate();
        errors = endsWithSuccess(copy, errors, 30000);
        EXPECT_EQ(errors.count(QStringLiteral("menu driver: asked ")), *c.boxes ? 2 : 0)
            << errors.toStdString(); // "Confirm Exit", then the one SIGTERM answered
        const QString school = home + QStringLiteral("/data.kvd");
        EXPECT_FALSE(QFile::exists(school + QStringLiteral("-wal"))) << "closed as at Exit";
        Db::Connection look;
        look.openToLook(school);
        EXPECT_EQ(look.scalarNative(QStringLiteral("SELECT count(*) FROM members WHERE "
                                                   "[Given Names] LIKE '%Jo%'"))
                      .toInt(),
                  0);
    }
}
