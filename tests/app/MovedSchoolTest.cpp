// The school's file changed from outside while the program runs, as staff do when they restore
// last night's copy with Talvora still open: the next save (File > Save Window Layout) is refused
// with the message that says so, File > Exit ends the program with success, and the file at the
// path is byte for byte what was put there, with no journal of the session beside it, and sound.
#include "platform/db/Connection.h"
#include "platform/db/MovedFile.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/SchoolFileChanges.h"

class MovedSchoolTest : public ProgramTest
{
};

TEST_F(MovedSchoolTest, TheNextSaveIsRefusedAndTheFilePutThereStaysAsItWasPut)
{
    int index = 0;
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        const QString home = root + QStringLiteral("/home");
        QDir().mkpath(home);
        const QString path = home + QStringLiteral("/data.kvd");
        copySchemaDatabase(path, QString::fromLatin1(kBakerSchool));
        const QString older = root + QStringLiteral("/older.kvd");
        QFile::copy(path, older);
        const QString other = root + QStringLiteral("/other.kvd");
        copySchemaDatabase(other, QString::fromLatin1(kBakerSchool) +
                                      QStringLiteral("UPDATE [System Variables] SET value = "
                                                     "'Other Dojo' WHERE variable = "
                                                     "'Organisation';"));
        const QString go = root + QStringLiteral("/go");

        QProcessEnvironment env = environment(root, home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"),
                   QStringLiteral("&Save Window Layout|E&xit"));
        env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), go);
        QProcess copy;
        start(copy, env);
        QString errors;
        // The session runs on the file, its set-up done and its check passed, when the file is
        // changed.
        const bool running = QTest::qWaitFor(
            [&] {
                errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       (errors.contains(QLatin1String("menu driver: waiting for the test")) &&
                        errors.contains(QLatin1String("the set-up is done")) &&
                        errors.contains(QLatin1String("is sound")));
            },
            60000);
        ASSERT_TRUE(running && copy.state() == QProcess::Running) << errors.toStdString();
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal"))) << errors.toStdString();

        c.change(path, home, older, other);
        const QByteArray putThere = bytesOf(path);
        QFile(go).open(QIODevice::WriteOnly);

        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        errors += QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("window layout not saved: ") + Db::movedText()))
            << errors.toStdString();

        EXPECT_EQ(bytesOf(path), putThere);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        EXPECT_EQ(QFile::exists(path), c.leavesAFile);
        if (!c.leavesAFile)
            continue;
        Db::Connection next;
        next.openToLook(path);
        EXPECT_EQ(next.scalarNative(QStringLiteral("PRAGMA quick_check")).toString(),
                  QStringLiteral("ok"));
    }
}

// The file changed from outside, then a member's name typed and File > Exit chosen: the one
// message says that the member window's changes cannot be stored (no "Save Changes", no exit
// question), and the program ends with success.
TEST_F(MovedSchoolTest, ExitAfterTheFileIsGoneEndsWithOneMessage)
{
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        if (QLatin1String(c.name) != QLatin1String("deleted") &&
            QLatin1String(c.name) != QLatin1String("replaced by an older copy"))
            continue;
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("exit-%1").arg(QLatin1String(c.name)));
        const QString home = root + QStringLiteral("/home");
        QDir().mkpath(home);
        const QString path = home + QStringLiteral("/data.kvd");
        copySchemaDatabase(path, QString::fromLatin1(kBakerSchool));
        const QString older = root + QStringLiteral("/older.kvd");
        QFile::copy(path, older);
        const QString go = root + QStringLiteral("/go");

        QProcessEnvironment env = environment(root, home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("member|E&xit"));
        env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), go);
        env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("0"));
        QProcess copy;
        start(copy, env);
        QString errors;
        const bool running = QTest::qWaitFor(
            [&] {
                errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       (errors.contains(QLatin1String("menu driver: waiting for the test")) &&
                        errors.contains(QLatin1String("is sound")));
            },
            60000);
        ASSERT_TRUE(running && copy.state() == QProcess::Running) << errors.toStdString();
        c.change(path, home, older, root + QStringLiteral("/other.kvd"));
        QFile(go).open(QIODevice::WriteOnly);

        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        errors += QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String("menu driver: typed into the member window")))
            << errors.toStdString();
        const QStringList asked =
            errors.split(QLatin1Char('\n')).filter(QLatin1String("menu driver: asked "));
        ASSERT_EQ(asked.size(), 1) << errors.toStdString();
        EXPECT_TRUE(asked[0].contains(QLatin1String("\"Changes Not Saved\"")))
            << asked[0].toStdString();
    }
}
