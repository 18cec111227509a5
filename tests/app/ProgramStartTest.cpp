// The program itself started on a home it must refuse, and a second copy started while the
// first is still in its first-run wizard: exit statuses, standard error and the files left.
#include "core/SingleInstance.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

class ProgramStartTest : public TalvoraTest
{
protected:
    // The environment of a copy started by its user: its own settings and runtime folders.
    QProcessEnvironment environment(const QString& root, const QString& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALVORA_HOME", home);
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_RUNTIME_DIR", runtimeFolder(root));
        return env;
    }
    static QString runtimeFolder(const QString& root)
    {
        const QString runtime = root + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return runtime;
    }
    // Another program holding the database in a write transaction: the sqlite3 shell. A lock
    // held by this test process would not do, because closing any of this process's handles on
    // the file (reading its bytes) drops the process's locks on it.
    static bool holdLock(QProcess& holder, const QString& database)
    {
        holder.start(QStringLiteral("sqlite3"), {database});
        holder.write("begin exclusive;\nselect 'held';\n");
        return QTest::qWaitFor(
            [&] {
                holder.waitForReadyRead(100);
                return holder.readAllStandardOutput().contains("held");
            },
            10000);
    }
    static void release(QProcess& holder)
    {
        holder.write("rollback;\n");
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    }
    static void start(QProcess& copy, const QProcessEnvironment& env, const QStringList& args = {})
    {
        copy.setProgram(QStringLiteral(TALVORA_EXE));
        copy.setArguments(args);
        copy.setProcessEnvironment(env);
        copy.start();
    }
    // Ends a copy still running when the test is over.
    static void stop(QProcess& copy)
    {
        if (copy.state() != QProcess::NotRunning) {
            copy.kill();
            copy.waitForFinished();
        }
    }
    // Whether any settings file under `root` remembers a database location.
    static bool locationStored(const QString& root)
    {
        QDirIterator it(root, {"*.conf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("DB Location"))
                return true;
        }
        return false;
    }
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
