// A file dialog of the program opened on the home folder, where the school's file and its
// journals lie, while the program holds them: the program keeps its locks on them, so another
// program reading the file meanwhile leaves the journals in place, and a save made afterwards is
// in the file when the program is killed.
#include "tests/app/ProgramTest.h"
#include "tests/support/ProcessLocks.h"

#include <QImage>
#include <csignal>

namespace {

QString outsideRead(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

const QString kGivenNames = QStringLiteral("select [Given Names] from members where k = 'HQ.1'");

} // namespace

class SchoolFileLocksTest : public ProgramTest
{
};

TEST_F(SchoolFileLocksTest, AFileDialogOnTheHomeFolderKeepsTheProgramsLocks)
{
    const QString root = homeFile(QStringLiteral("locks"));
    const QString home = bakerSchool(QStringLiteral("locks/home"));
    const QString path = home + QStringLiteral("/data.kvd");
    // A picture, so that the dialog's list has a file to show.
    QImage(8, 8, QImage::Format_RGB32).save(home + QStringLiteral("/photo.png"));
    const QString release = root + QStringLiteral("/release");

    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"),
               QStringLiteral("member|Picture>&Load|&File>&Save Student Details"));
    env.insert(QStringLiteral("TALVORA_DRIVE_FILE_DIALOG"), release);
    QProcess copy;
    // The dialog starts in the program's working folder.
    copy.setWorkingDirectory(home);
    start(copy, env);
    QString errors;
    const bool listed = QTest::qWaitFor(
        [&] {
            errors += QString::fromLocal8Bit(copy.readAllStandardError());
            return copy.state() == QProcess::NotRunning ||
                   errors.contains(QLatin1String("menu driver: the file dialog lists"));
        },
        60000);
    ASSERT_TRUE(listed && copy.state() == QProcess::Running) << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("the file dialog lists ") + QDir(home).absolutePath()))
        << errors.toStdString();

    const qint64 pid = copy.processId();
    EXPECT_FALSE(locksHeld(pid, path).isEmpty());
    EXPECT_TRUE(locksHeld(pid, path + QStringLiteral("-shm"))
                    .join(QLatin1Char('|'))
                    .contains(QLatin1String("READ")));
    // Another program reads: the journals are the program's still, and stay.
    EXPECT_EQ(outsideRead(path, kGivenNames), QStringLiteral("Pat"));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));

    QFile(release).open(QIODevice::WriteOnly);
    const bool saved = QTest::qWaitFor(
        [&] {
            errors += QString::fromLocal8Bit(copy.readAllStandardError());
            return copy.state() == QProcess::NotRunning ||
                   outsideRead(path, kGivenNames) == QLatin1String("PatJo");
        },
        60000);
    EXPECT_TRUE(saved && copy.state() == QProcess::Running) << errors.toStdString();
    ::kill(pid_t(pid), SIGKILL);
    copy.waitForFinished(60000);
    stop(copy);
    EXPECT_EQ(outsideRead(path, kGivenNames), QStringLiteral("PatJo")) << errors.toStdString();
}
