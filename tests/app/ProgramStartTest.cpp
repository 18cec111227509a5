// The program itself started on a home it must refuse, and a second copy started while the
// first is still in its first-run wizard: exit statuses, standard error and the files left.
#include "core/SingleInstance.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"

class ProgramStartTest : public ProgramTest
{
};

TEST_F(ProgramStartTest, EachRefusedDatabaseEndsTheProgramAsFailedAndLeavesTheFile)
{
    int index = 0;
    for (const BrokenDatabase& c : brokenDatabases()) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(root);
        PreparedHome prepared = c.prepare(root);
        QProcess holder;
        if (c.waitsForLock) {
            prepared.holder.reset();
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
