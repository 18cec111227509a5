// The school's file changed from outside while the program runs, as staff do when they restore
// last night's copy with Talvora still open: the next save (File > Save Window Layout) is refused
// with the message that says so, File > Exit ends the program with success, and the file at the
// path is byte for byte what was put there, with no journal of the session beside it, and sound.
// The same holds when the program is killed at any moment after the change.
#include "core/DatabaseFileWatch.h"
#include "platform/db/Connection.h"
#include "platform/db/MovedFile.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/SchoolFileChanges.h"

#include <csignal>

namespace {

// A school running in the program, with the files staff put in its place beside its home.
struct MovedSchool
{
    QString root;
    QString home;
    QString path;
    QString older;
    QString other;
    QString go; // made by the test when the driver is to go on
};

// A moment the program ends at after the change, and how.
struct KillMoment
{
    const char* name;
    int signal;
    bool afterNotice;      // once the user was told
    bool afterRefusedSave; // once a save was refused
};

const KillMoment kKillMoments[] = {
    {"killed at once", SIGKILL, false, false},
    {"killed after the notice", SIGKILL, true, false},
    {"killed after a refused save", SIGKILL, false, true},
    {"ended by SIGTERM at once", SIGTERM, false, false},
};

} // namespace

class MovedSchoolTest : public ProgramTest
{
protected:
    MovedSchool makeSchool(const QString& name) const
    {
        MovedSchool s;
        s.root = homeFile(name);
        s.home = s.root + QStringLiteral("/home");
        QDir().mkpath(s.home);
        s.path = s.home + QStringLiteral("/data.kvd");
        copySchemaDatabase(s.path, QString::fromLatin1(kBakerSchool));
        s.older = s.root + QStringLiteral("/older.kvd");
        QFile::copy(s.path, s.older);
        s.other = s.root + QStringLiteral("/other.kvd");
        copySchemaDatabase(s.other, QString::fromLatin1(kBakerSchool) +
                                        QStringLiteral("UPDATE [System Variables] SET value = "
                                                       "'Other Dojo' WHERE variable = "
                                                       "'Organisation';"));
        s.go = s.root + QStringLiteral("/go");
        return s;
    }

    // Starts the program on the school with the driver choosing File menu `items` once `go` is
    // made; true once the session runs on the file, its set-up done and its check passed.
    // With `boxes`, the program's message boxes show as on a desktop and are answered after
    // that many milliseconds.
    bool startSession(QProcess& copy, const MovedSchool& s, const QString& items, QString& errors,
                      const QString& boxes = {}) const
    {
        QProcessEnvironment env = environment(s.root, s.home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), items);
        env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), s.go);
        if (!boxes.isEmpty())
            env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), boxes);
        // The messages nobody sees on this platform are logged with the answer they take.
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("talvora.dialogs.unseen.info=true"));
        start(copy, env);
        const bool running = QTest::qWaitFor(
            [&] {
                errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       (errors.contains(QLatin1String("menu driver: waiting for the test")) &&
                        errors.contains(QLatin1String("the set-up is done")) &&
                        errors.contains(QLatin1String("is sound")));
            },
            60000);
        return running && copy.state() == QProcess::Running;
    }

    // Lets the driver go on, then waits for the program to end by itself, with success.
    static void goAndEndWithSuccess(QProcess& copy, const MovedSchool& s, QString& errors)
    {
        QFile(s.go).open(QIODevice::WriteOnly);
        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        errors += QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
    }

    // The window layouts stored in the file, as another program reads them.
    static int layoutsSaved(const QString& path)
    {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {path, QStringLiteral("select count(*) from windows")});
        shell.waitForFinished(10000);
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed().toInt();
    }

    // The file at the path is what was put there, holds no journal that could change it, and
    // opens sound, still the same bytes after.
    static void expectAsPut(const MovedSchool& s, const SchoolFileChange& c,
                            const QByteArray& putThere, bool journalsGone)
    {
        EXPECT_EQ(bytesOf(s.path), putThere);
        const QFileInfo log(s.path + QStringLiteral("-wal"));
        EXPECT_TRUE(!log.exists() || log.size() == 0) << log.size();
        if (journalsGone) {
            EXPECT_FALSE(log.exists());
            EXPECT_FALSE(QFile::exists(s.path + QStringLiteral("-shm")));
        }
        EXPECT_EQ(QFile::exists(s.path), c.leavesAFile);
        if (!c.leavesAFile)
            return;
        {
            Db::Connection next;
            next.openToLook(s.path);
            EXPECT_EQ(next.scalarNative(QStringLiteral("PRAGMA quick_check")).toString(),
                      QStringLiteral("ok"));
        }
        EXPECT_EQ(bytesOf(s.path), putThere);
    }
};

TEST_F(MovedSchoolTest, TheNextSaveIsRefusedAndTheFilePutThereStaysAsItWasPut)
{
    int index = 0;
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        SCOPED_TRACE(c.name);
        const MovedSchool s = makeSchool(QStringLiteral("case%1").arg(index++));
        QProcess copy;
        QString errors;
        ASSERT_TRUE(startSession(copy, s, QStringLiteral("&Save Window Layout|E&xit"), errors))
            << errors.toStdString();
        ASSERT_TRUE(QFile::exists(s.path + QStringLiteral("-wal"))) << errors.toStdString();

        c.change(s.path, s.home, s.older, s.other);
        const QByteArray putThere = bytesOf(s.path);
        goAndEndWithSuccess(copy, s, errors);
        EXPECT_TRUE(errors.contains(QStringLiteral("window layout not saved: ") +
                                    Db::movedText(atPathAfter(c))))
            << errors.toStdString();
        expectAsPut(s, c, putThere, true);
    }
}

TEST_F(MovedSchoolTest, KilledAtAnyMomentAfterTheChangeTheFilePutThereStaysAsItWasPut)
{
    int index = 0;
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        for (const KillMoment& moment : kKillMoments) {
            SCOPED_TRACE(std::string(c.name) + ", " + moment.name);
            const MovedSchool s = makeSchool(QStringLiteral("kill%1").arg(index++));
            QProcess copy;
            QString errors;
            // A save made before the change, as the session's saves are: its log must not be
            // left to the file put there. A second one once the test lets the driver go on.
            ASSERT_TRUE(startSession(
                copy, s, QStringLiteral("&Save Window Layout|wait|&Save Window Layout"), errors))
                << errors.toStdString();
            // The first save may wait for the file's check: it is in the file before the change,
            // and its log copied into the file and emptied on the copy's own thread, as between
            // saves.
            EXPECT_TRUE(QTest::qWaitFor([&] { return layoutsSaved(s.path) > 0; }, 60000));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QFileInfo(s.path + QStringLiteral("-wal")).size() == 0; }, 60000));

            c.change(s.path, s.home, s.older, s.other);
            const QByteArray putThere = bytesOf(s.path);
            if (moment.afterNotice) {
                EXPECT_TRUE(waitToSay(copy, DatabaseFileWatch::movedNotice(atPathAfter(c)), errors))
                    << errors.toStdString();
            }
            if (moment.afterRefusedSave) {
                QFile(s.go).open(QIODevice::WriteOnly);
                EXPECT_TRUE(waitToSay(copy, QStringLiteral("window layout not saved: "), errors))
                    << errors.toStdString();
            }
            ::kill(pid_t(copy.processId()), moment.signal);
            EXPECT_TRUE(copy.waitForFinished(60000));
            stop(copy);
            errors += QString::fromLocal8Bit(copy.readAllStandardError());
            // Told once, however the change was found.
            if (moment.afterNotice || moment.afterRefusedSave) {
                EXPECT_LE(errors.count(DatabaseFileWatch::movedNotice(atPathAfter(c))), 1)
                    << errors.toStdString();
            }
            expectAsPut(s, c, putThere, moment.afterNotice || moment.afterRefusedSave);
        }
    }
}

// The file changed from outside, then a member's name typed and File > Exit chosen: the one
// message of the exit says that the member window's changes cannot be stored (no "Save Changes",
// no exit question), and the program ends with success.
TEST_F(MovedSchoolTest, ExitAfterTheFileIsGoneEndsWithOneMessage)
{
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        if (QLatin1String(c.name) != QLatin1String("deleted") &&
            QLatin1String(c.name) != QLatin1String("replaced by an older copy"))
            continue;
        SCOPED_TRACE(c.name);
        const MovedSchool s = makeSchool(QStringLiteral("exit-%1").arg(QLatin1String(c.name)));
        QProcess copy;
        QString errors;
        ASSERT_TRUE(
            startSession(copy, s, QStringLiteral("member|E&xit"), errors, QStringLiteral("0")))
            << errors.toStdString();
        c.change(s.path, s.home, s.older, s.other);
        goAndEndWithSuccess(copy, s, errors);
        EXPECT_TRUE(errors.contains(QLatin1String("menu driver: typed into the member window")))
            << errors.toStdString();
        QStringList asked =
            errors.split(QLatin1Char('\n')).filter(QLatin1String("menu driver: asked "));
        // The watch hears of the change at once and may tell of it before the exit, once.
        const qsizetype beforeNotice = asked.size();
        asked.removeIf([&](const QString& line) {
            return line.contains(DatabaseFileWatch::movedNotice(atPathAfter(c)));
        });
        EXPECT_LE(beforeNotice - asked.size(), 1) << errors.toStdString();
        ASSERT_EQ(asked.size(), 1) << errors.toStdString();
        EXPECT_TRUE(asked[0].contains(QLatin1String("\"Changes Not Saved\"")))
            << asked[0].toStdString();
    }
}
