// A file dialog of the program opened on the home folder, where the school's file and its
// journals lie, while the program holds them: the program keeps its locks on them, so another
// program reading the file meanwhile leaves the journals in place, and a save made afterwards is
// in the file when the program is killed. The same for Qt's own chooser inside its print dialog.
// Locks lost anyway (the file opened and closed inside the program): the next save is refused
// and said, and another program's write stays.
#include "core/DatabaseFileWatch.h"
#include "platform/db/MovedFile.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/ProcessLocks.h"

#include <QImage>
#include <csignal>

namespace {

const QString kGivenNames = QStringLiteral("select [Given Names] from members where k = 'HQ.1'");
const QString kBothNames =
    QStringLiteral("select [Given Names] || '|' || [Other Names] from members where k = 'HQ.1'");
const QString kOutsideWrite =
    QStringLiteral("update members set [Other Names] = 'OUT' where k = 'HQ.1'");

} // namespace

class SchoolFileLocksTest : public ProgramTest
{
protected:
    // Until the program's save of the given names is in the file; then it is killed.
    static void killOnceSaved(QProcess& copy, const QString& path, QString& errors)
    {
        const bool saved = QTest::qWaitFor(
            [&] {
                errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       outsideSql(path, kGivenNames) == QLatin1String("PatJo");
            },
            60000);
        EXPECT_TRUE(saved && copy.state() == QProcess::Running) << errors.toStdString();
        ::kill(pid_t(copy.processId()), SIGKILL);
        copy.waitForFinished(60000);
        stop(copy);
    }
    static QStringList programLocks(qint64 pid, const QString& path)
    {
        return locksHeld(pid, path) + locksHeld(pid, path + QStringLiteral("-shm"));
    }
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
    EXPECT_EQ(outsideSql(path, kGivenNames), QStringLiteral("Pat"));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));

    QFile(release).open(QIODevice::WriteOnly);
    killOnceSaved(copy, path, errors);
    EXPECT_EQ(outsideSql(path, kGivenNames), QStringLiteral("PatJo")) << errors.toStdString();
}

// Print > List... in the member browser, its print dialog set to print to a file, and the "..."
// beside the output file pressed: Qt's own chooser lists the home folder. The locks stay, so that
// another program's write and the program's next save of another field are both kept.
TEST_F(SchoolFileLocksTest, QtsChooserInsideThePrintDialogKeepsTheProgramsLocks)
{
    const QString root = homeFile(QStringLiteral("print"));
    const QString home = bakerSchool(QStringLiteral("print/home"));
    const QString path = home + QStringLiteral("/data.kvd");
    const QString release = root + QStringLiteral("/release");
    const QString go = root + QStringLiteral("/go");

    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"),
               QStringLiteral("browser:&Print>&List...|wait|member|&File>&Save Student Details"));
    env.insert(QStringLiteral("TALVORA_DRIVE_FILE_DIALOG"), release);
    env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), go);
    // The print dialog shows only where windows show.
    env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("0"));
    // The print dialog's output file starts in the user's home folder: here the school's.
    env.insert(QStringLiteral("HOME"), home);
    QProcess copy;
    start(copy, env);
    QString errors;
    ASSERT_TRUE(waitToSay(copy, QStringLiteral("menu driver: the file dialog lists"), errors))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("choosing its output file")))
        << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("the file dialog lists ") + QDir(home).absolutePath()))
        << errors.toStdString();
    const qint64 pid = copy.processId();
    const QStringList held = programLocks(pid, path);
    EXPECT_EQ(held.size(), 2) << held.join(QLatin1Char('|')).toStdString();

    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitToSay(copy, QStringLiteral("menu driver: waiting for the test"), errors))
        << errors.toStdString();
    EXPECT_EQ(programLocks(pid, path), held);
    EXPECT_EQ(outsideSql(path, kGivenNames), QStringLiteral("Pat"));
    outsideSql(path, kOutsideWrite);

    QFile(go).open(QIODevice::WriteOnly);
    killOnceSaved(copy, path, errors);
    EXPECT_EQ(outsideSql(path, kBothNames), QStringLiteral("PatJo|OUT")) << errors.toStdString();
}

// The program's locks dropped on purpose once its start is over: the file opened and closed
// inside the program, which tells of the lost hold. Another program then reads (and takes the
// journals away) and writes the member's other names; the program's save of the given names is
// refused and said, and the other program's write stays.
TEST_F(SchoolFileLocksTest, LocksLostAnywayTheNextSaveIsRefusedAndAnotherProgramsWriteStays)
{
    QProcess copy;
    const DrivenSchool school = startDriven(
        copy, QStringLiteral("dropped"),
        QStringLiteral("wait|drop-locks|wait|member|&File>&Save Student Details|E&xit"));
    const QString& path = school.path;
    QString errors;
    // Not before the start's own writes are done: a start that cannot write ends.
    ASSERT_TRUE(waitToSee(copy, errors, QStringLiteral("the set-up is done")))
        << errors.toStdString();
    ASSERT_TRUE(waitToSee(copy, errors, QStringLiteral("menu driver: waiting for the test")))
        << errors.toStdString();
    QFile(school.go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitToSee(copy, errors, QStringLiteral("opened and closed the school's file")))
        << errors.toStdString();
    // A file made beside it has the program look at once: it finds its hold lost before another
    // program's write could pass for a copy over the file.
    QFile(school.home + QStringLiteral("/nudge")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitToSee(copy, errors, DatabaseFileWatch::holdLostNotice()))
        << errors.toStdString();
    EXPECT_EQ(outsideSql(path, kGivenNames), QStringLiteral("Pat"));
    outsideSql(path, kOutsideWrite);

    QFile(school.go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(
        waitToSay(copy, QStringLiteral("menu driver: typed into the member window"), errors))
        << errors.toStdString();
    const bool ended = copy.waitForFinished(60000);
    stop(copy);
    errors += QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_TRUE(ended) << errors.toStdString();
    EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
    // The save refused for that reason; the watch's notice once.
    EXPECT_TRUE(errors.contains(Db::holdLostText())) << errors.toStdString();
    EXPECT_EQ(errors.count(DatabaseFileWatch::holdLostNotice()), 1) << errors.toStdString();
    EXPECT_EQ(outsideSql(path, kBothNames), QStringLiteral("Pat|OUT")) << errors.toStdString();
    EXPECT_EQ(outsideSql(path, QStringLiteral("pragma quick_check")), QStringLiteral("ok"));
}
