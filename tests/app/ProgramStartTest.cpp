// The program itself started on a home it must refuse, and a second copy started while the
// first is still in its first-run wizard or still opening its file: exit statuses, standard
// error and the files left.
#include "core/SingleInstance.h"
#include "tests/app/ProgramTest.h"

#include <QDirIterator>
#include <QElapsedTimer>

class ProgramStartTest : public ProgramTest
{
protected:
    // Whether `copy` says `text` on standard error within 15 seconds; what it said is kept.
    static bool says(QProcess& copy, QByteArray& said, const char* text)
    {
        return QTest::qWaitFor(
            [&] {
                said += copy.readAllStandardError();
                return said.contains(text);
            },
            15000);
    }
    // A copy whose opening of its school waits until the test makes `release`.
    void startHeld(QProcess& copy, const QProcessEnvironment& env, const QString& release)
    {
        QProcessEnvironment held = env;
        held.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        held.insert(QStringLiteral("TALVORA_HOLD_OPEN"), release);
        start(copy, held);
        ASSERT_TRUE(says(copy, m_heldSaid, "holding the open of the school"))
            << m_heldSaid.toStdString();
    }
    // A copy started with the driver, once it has found the lock taken.
    static void startWaiting(QProcess& copy, QProcessEnvironment env)
    {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        start(copy, env);
        QByteArray said;
        ASSERT_TRUE(says(copy, said, "the lock is held by another copy")) << said.toStdString();
    }
    // A start driven to File, Exit that ran on its own: it chose the item and ended with success.
    static void endedRunningAlone(QProcess& copy)
    {
        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        const QString said = QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << said.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("menu driver: choosing the item")))
            << said.toStdString();
    }
    // A start that waits long for the running copy, then chooses File, Exit.
    QProcessEnvironment waitingThenExit(const QString& root, const QString& name) const
    {
        QProcessEnvironment env = environment(root, bakerSchool(name));
        env.insert(QStringLiteral("TALVORA_HANDOVER_WAIT_MS"), QStringLiteral("30000"));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("E&xit"));
        return env;
    }
    static void makeFile(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QByteArray m_heldSaid;
};

namespace {
// Everything under a folder, its own files and folders' paths from it; none for a file.
QStringList everythingUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}
} // namespace

TEST_F(ProgramStartTest, EachRefusedDatabaseEndsTheProgramAsFailedAndLeavesTheFile)
{
    int index = 0;
    for (const BrokenDatabase& c : brokenDatabases()) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(root);
        PreparedHome prepared = c.prepare(root);
        QProcess holder;
        if (c.waitsForLock)
            prepared.holder.reset();
        // What the home holds before the start, the other program's journals not yet among it.
        const QStringList homeBefore = everythingUnder(prepared.home);
        if (c.waitsForLock) {
            ASSERT_TRUE(holdLock(holder, prepared.watched));
        }
        const QByteArray before = bytesOf(prepared.watched);

        QProcess copy;
        start(copy, environment(root, prepared.home));
        // No process is left behind: it ends by itself, after the busy timeout at the latest.
        const bool ended = copy.waitForFinished(20000);
        stop(copy);
        if (c.waitsForLock)
            release(holder);
        EXPECT_TRUE(ended);
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(copy.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(copy.readAllStandardError());
        const QString database = QDir(prepared.home).filePath("data.kvd");
        const QStringList lines = errors.split('\n').filter(QLatin1String(c.says));
        ASSERT_EQ(lines.size(), 1) << errors.toStdString();
        EXPECT_TRUE(lines[0].contains(database)) << lines[0].toStdString();

        EXPECT_EQ(bytesOf(prepared.watched), before);
        EXPECT_FALSE(QFile::exists(database + "-wal"));
        EXPECT_FALSE(QFile::exists(database + "-shm"));
        EXPECT_FALSE(QFile::exists(database + "-journal"));
        EXPECT_FALSE(locationStored(root));
        // A refused start makes nothing in the home folder: no log, no reports' files.
        EXPECT_EQ(everythingUnder(prepared.home), homeBefore);
        QFile::setPermissions(prepared.home,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(ProgramStartTest, ASecondCopyReachesTheFirstInItsWizard)
{
    const QString root = homePath();
    const QString home = homeFile("school");
    QDir().mkpath(home);
    const QProcessEnvironment env = environment(root, home);
    QProcess first;
    start(first, env);
    // The first copy has made its database and waits in the wizard; it listens already.
    const QString socket = runtimeFolder(root) + "/" + mMain::listenerName();
    const bool waiting = QTest::qWaitFor(
        [&] { return QFile::exists(home + "/data.kvd") && QFile::exists(socket); }, 15000);
    EXPECT_TRUE(waiting);

    QProcess second;
    start(second, env, {"/some/file.kve"});
    const bool ended = second.waitForFinished(10000);
    stop(second);
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

// A first copy still opening its file has no window to bring forward: a second start waits for
// one, and when none comes in its time it says so and ends as failed, having opened nothing.
// Once the first shows its window, a start waiting then is handed over to it.
TEST_F(ProgramStartTest, ASecondStartWaitsForTheFirstCopysWindow)
{
    const QString root = homePath();
    const QString home = bakerSchool(QStringLiteral("school"));
    const QString release = root + QStringLiteral("/release");
    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("talvora.startup.shown.info=true"));
    QProcess first;
    startHeld(first, env, release);

    const QString otherHome = homeFile(QStringLiteral("other"));
    QDir().mkpath(otherHome);
    QProcessEnvironment secondEnv = environment(root, otherHome);
    secondEnv.insert(QStringLiteral("TALVORA_HANDOVER_WAIT_MS"), QStringLiteral("1000"));
    QProcess second;
    QElapsedTimer clock;
    clock.start();
    start(second, secondEnv);
    const bool ended = second.waitForFinished(15000);
    const qint64 waited = clock.elapsed();
    stop(second);
    EXPECT_TRUE(ended);
    EXPECT_GE(waited, 1000);
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Talvora is still starting (or closing) for this "
                                             "user and has shown no window within 1 second")))
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(otherHome + QStringLiteral("/data.kvd")));
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcessEnvironment thirdEnv = secondEnv;
    thirdEnv.insert(QStringLiteral("TALVORA_HANDOVER_WAIT_MS"), QStringLiteral("30000"));
    QProcess third;
    startWaiting(third, thirdEnv);
    makeFile(release);
    const bool handedOver = third.waitForFinished(30000);
    stop(third);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_FALSE(third.readAllStandardError().contains("still starting"));
    EXPECT_FALSE(QFile::exists(otherHome + QStringLiteral("/data.kvd")));
    // The first copy got past its open and shows the program.
    EXPECT_TRUE(says(first, m_heldSaid, "the first main window is shown"))
        << m_heldSaid.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

// A first copy that ends while still opening its file, killed or refusing the file, leaves a
// second start waiting for it to run on its own: it shows its program and ends from File, Exit.
TEST_F(ProgramStartTest, AFirstCopyEndingBeforeItsWindowLeavesTheSecondRunningAlone)
{
    struct Case
    {
        const char* name;
        bool killed; // else the file goes bad while the open is held and is refused
    };
    const Case cases[] = {{"killed", true}, {"refused", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_heldSaid.clear();
        const QString root = homeFile(QStringLiteral("%1-root").arg(QLatin1String(c.name)));
        const QString home = bakerSchool(QStringLiteral("%1-first").arg(QLatin1String(c.name)));
        const QString release = root + QStringLiteral("/release");
        QProcess first;
        startHeld(first, environment(root, home), release);

        QProcess second;
        startWaiting(second,
                     waitingThenExit(root, QStringLiteral("%1-second").arg(QLatin1String(c.name))));

        if (c.killed) {
            first.kill();
        } else {
            QFile file(home + QStringLiteral("/data.kvd"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
            file.close();
            makeFile(release);
        }
        EXPECT_TRUE(first.waitForFinished(30000));
        if (!c.killed) {
            EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
            EXPECT_NE(first.exitCode(), 0);
        }
        endedRunningAlone(second);
        stop(first);
    }
}

// A start while the running copy closes (File, Exit and Save Window Layout, its save of the
// layout held as on a slow disk) is not handed over to the windows that are going: it waits for
// that copy to end and runs on its own.
TEST_F(ProgramStartTest, AStartWhileTheFirstCopyClosesRunsOnItsOwn)
{
    const QString root = homePath();
    const QString go = root + QStringLiteral("/go");
    QProcessEnvironment env = environment(root, bakerSchool(QStringLiteral("first")));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"),
               QStringLiteral("Exi&t and Save Window Layout"));
    env.insert(QStringLiteral("TALVORA_HOLD_STATEMENT"), QStringLiteral("elete from windows"));
    env.insert(QStringLiteral("TALVORA_HOLD_RELEASE"), go);
    QProcess first;
    start(first, env);
    QByteArray firstSaid;
    ASSERT_TRUE(says(first, firstSaid, "holding a statement")) << firstSaid.toStdString();

    QProcess second;
    startWaiting(second, waitingThenExit(root, QStringLiteral("second")));
    makeFile(go);
    const bool firstEnded = first.waitForFinished(30000);
    stop(first);
    EXPECT_TRUE(firstEnded);
    EXPECT_EQ(first.exitCode(), 0);
    endedRunningAlone(second);
}
