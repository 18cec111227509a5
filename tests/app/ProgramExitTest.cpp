// The program started on a school with members and ended from the member browser's File menu,
// the item chosen with the mouse as a user chooses it, or by closing the browser, its last main
// window: it ends by itself, with success, also while its splash still fades and while the check
// of the whole file still runs, and the next start shows it again. A new school's first-run
// wizard left with Escape ends it with success too, and so does the splash closed by the window
// manager as it shows. (On this platform the exit question takes
// its default answer, Yes.) Asked through its logging rules, the start says when the browser is
// shown.
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"

#include <memory>
#include <vector>

namespace {
// What the driver loaded into the program does, and when.
struct Drive
{
    QString item;
    int afterMs = -1;    // after the browser first shows its members; -1: once the splash has gone
    int holdCheckMs = 0; // the whole file's check held at most that long
    QString loggingRules = {}; // the program's own
    bool freedMemorySpoiled = false;
    QString closeSplash = {}; // "shown" or "setup": when the window manager closes the splash
};

const char* const kShown = "the first main window is shown";
} // namespace

class ProgramExitTest : public ProgramTest
{
protected:
    // Starts the program on `home` (its settings and runtime folders beside it) with the driver.
    void startDriven(QProcess& copy, const QString& home, const Drive& drive)
    {
        QProcessEnvironment env = environment(home + QStringLiteral(".root"), home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), drive.item);
        // The questions nobody sees on this platform, with the default answer they take.
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   drive.loggingRules + QStringLiteral(";talvora.dialogs.unseen.info=true"));
        if (drive.afterMs >= 0)
            env.insert(QStringLiteral("TALVORA_DRIVE_AFTER_MS"), QString::number(drive.afterMs));
        if (drive.holdCheckMs > 0)
            env.insert(QStringLiteral("TALVORA_HOLD_CHECK_MS"), QString::number(drive.holdCheckMs));
        if (!drive.closeSplash.isEmpty())
            env.insert(QStringLiteral("TALVORA_CLOSE_SPLASH"), drive.closeSplash);
        if (drive.freedMemorySpoiled) {
            // Freed memory is filled and never kept for reuse: a use after free shows at once.
            env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
            env.insert(QStringLiteral("GLIBC_TUNABLES"),
                       QStringLiteral("glibc.malloc.tcache_count=0"));
        }
        start(copy, env);
    }

    // Until the copy has ended by itself: what it wrote to standard error, having checked that
    // it ended with success and touched no closed database.
    static QString endedWithSuccess(QProcess& copy)
    {
        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        const QString errors = QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
        // The day's jobs and the check ran while the school was open, never after it closed.
        EXPECT_FALSE(errors.contains(QStringLiteral("not open"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("could not be checked")))
            << errors.toStdString();
        return errors;
    }

    QString runUntilItEnds(const Drive& drive)
    {
        QProcess copy;
        startDriven(copy, bakerSchool(QStringLiteral("school")), drive);
        return endedWithSuccess(copy);
    }
};

TEST_F(ProgramExitTest, FileExitFromTheBrowserEndsWithSuccess)
{
    const QString errors = runUntilItEnds({.item = QStringLiteral("E&xit")});
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: choosing the item")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("unanswered message: \"Confirm Exit\"")))
        << errors.toStdString();
    // Unasked, the start does not say when its first window is shown.
    EXPECT_FALSE(errors.contains(QLatin1String(kShown))) << errors.toStdString();
}

TEST_F(ProgramExitTest, AskedTheStartSaysOnceWhenTheBrowserIsShown)
{
    const QString errors =
        runUntilItEnds({.item = QStringLiteral("E&xit"),
                        .loggingRules = QStringLiteral("talvora.startup.shown.info=true")});
    const QStringList said = errors.split(QLatin1Char('\n')).filter(QLatin1String(kShown));
    ASSERT_EQ(said.size(), 1) << errors.toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("frmStudents"))) << said[0].toStdString();
    // Said once the browser is up, before anyone could use it.
    EXPECT_LT(errors.indexOf(said[0]), errors.indexOf(QStringLiteral("menu driver: the browser")))
        << errors.toStdString();
}

TEST_F(ProgramExitTest, ClosingTheLastMainWindowEndsWithSuccess)
{
    const QString errors = runUntilItEnds({.item = QStringLiteral("close")});
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: closing the browser window")))
        << errors.toStdString();
}

// Exit confirmed while the splash still fades out over the browser, or while the check of the
// whole file still runs (held as on a school whose file takes seconds to check): the program
// ends, and the next start finds no copy in its way and shows the program.
TEST_F(ProgramExitTest, ExitWhileTheSplashFadesOrTheCheckRunsEndsAndTheNextStartShowsTheProgram)
{
    struct Case
    {
        int afterMs;
        int holdCheckMs;
    };
    // A held check goes on a second after Exit was chosen.
    constexpr int kHeld = 30000;
    const std::vector<Case> cases = {{200, 0},     {500, 0},     {1000, 0},     {2000, 0},
                                     {200, kHeld}, {500, kHeld}, {1000, kHeld}, {2000, kHeld}};
    std::vector<std::unique_ptr<QProcess>> copies;
    QStringList homes;
    for (const Case& c : cases) {
        homes << bakerSchool(QStringLiteral("school-%1-%2").arg(c.afterMs).arg(c.holdCheckMs));
        copies.push_back(std::make_unique<QProcess>());
        startDriven(
            *copies.back(), homes.back(),
            {.item = QStringLiteral("E&xit"), .afterMs = c.afterMs, .holdCheckMs = c.holdCheckMs});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(homes[int(i)].toStdString());
        const QString errors = endedWithSuccess(*copies[i]);
        EXPECT_TRUE(errors.contains(QStringLiteral("unanswered message: \"Confirm Exit\"")))
            << errors.toStdString();
        // Exit was chosen while the splash still faded, or while the check was held.
        if (cases[i].afterMs <= 500) {
            EXPECT_TRUE(errors.contains(QStringLiteral("the splash still shows")))
                << errors.toStdString();
        }
        if (cases[i].holdCheckMs > 0) {
            const qsizetype chosen = errors.indexOf(QStringLiteral("choosing the item"));
            EXPECT_GE(chosen, 0) << errors.toStdString();
            EXPECT_LT(chosen, errors.indexOf(QStringLiteral("the check of the whole file goes on")))
                << errors.toStdString();
        }
    }
    std::vector<std::unique_ptr<QProcess>> next;
    for (const QString& home : homes) {
        next.push_back(std::make_unique<QProcess>());
        startDriven(*next.back(), home,
                    {.item = QStringLiteral("E&xit"),
                     .loggingRules = QStringLiteral("talvora.startup.shown.info=true")});
    }
    for (std::size_t i = 0; i < next.size(); ++i) {
        SCOPED_TRACE(homes[int(i)].toStdString());
        const QString errors = endedWithSuccess(*next[i]);
        EXPECT_TRUE(errors.contains(QLatin1String(kShown))) << errors.toStdString();
    }
}

// The splash closed by the window manager (Alt+F4) while the start is in progress: as it shows,
// before the set-up began, the program ends with success, as the splash's Cancel ends it; while
// the set-up runs, the program goes on to its browser and ends from File, Exit.
TEST_F(ProgramExitTest, TheSplashClosedByTheWindowManagerDuringTheStartEndsTheProgramOrLetsItGoOn)
{
    struct Case
    {
        const char* closeSplash;
        const char* item; // what the driver then chooses
        const char* seen; // on standard error
    };
    const Case cases[] = {{"shown", "", "closing the splash"},
                          {"setup", "E&xit", "menu driver: choosing the item"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeSplash);
        QProcess copy;
        startDriven(copy, bakerSchool(QString::fromLatin1(c.closeSplash)),
                    {.item = QString::fromLatin1(c.item),
                     .freedMemorySpoiled = true,
                     .closeSplash = QString::fromLatin1(c.closeSplash)});
        const QString errors = endedWithSuccess(copy);
        EXPECT_TRUE(errors.contains(QLatin1String(c.seen))) << errors.toStdString();
    }
}

// Escape in a new school's first-run wizard, then Yes to leaving the program: it ends with
// success each time, with freed memory spoiled so that anything used after it went shows.
TEST_F(ProgramExitTest, LeavingTheWizardWithEscapeEndsWithSuccessEveryTime)
{
    constexpr int kRuns = 6;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kRuns; ++i) {
        const QString home = homeFile(QStringLiteral("new-%1").arg(i));
        QDir().mkpath(home);
        copies.push_back(std::make_unique<QProcess>());
        startDriven(*copies.back(), home,
                    {.item = QStringLiteral("wizard"), .freedMemorySpoiled = true});
    }
    for (auto& copy : copies) {
        const QString errors = endedWithSuccess(*copy);
        EXPECT_TRUE(errors.contains(QStringLiteral("unanswered message: \"Exit Talvora?\"")))
            << errors.toStdString();
    }
}
