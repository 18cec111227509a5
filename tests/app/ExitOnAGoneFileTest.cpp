// File > Exit once the school's file was replaced or deleted under the running program: one
// message, no question that could not succeed, and the program ends with success.
#include "platform/db/Connection.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/SchoolFileChanges.h"

class ExitOnAGoneFileTest : public ProgramTest
{
protected:
    // The Baker school at <root>/home/data.kvd, an older copy of it and another school's file
    // beside the home folder, and the file the driver waits for before its first item.
    struct School
    {
        QString home;
        QString path;
        QString older;
        QString other;
        QString go;
    };
    School bakerWithCopies(const QString& root) const
    {
        School s{root + QStringLiteral("/home"), root + QStringLiteral("/home/data.kvd"),
                 root + QStringLiteral("/older.kvd"), root + QStringLiteral("/other.kvd"),
                 root + QStringLiteral("/go")};
        QDir().mkpath(s.home);
        copySchemaDatabase(s.path, QString::fromLatin1(kBakerSchool));
        QFile::copy(s.path, s.older);
        copySchemaDatabase(s.other, QString::fromLatin1(kBakerSchool) +
                                        QStringLiteral("UPDATE [System Variables] SET value = "
                                                       "'Other Dojo' WHERE variable = "
                                                       "'Organisation';"));
        return s;
    }
    // Starts the program on the school with the driver choosing `items` once the test has made
    // the go file; true once the session runs on the file, its set-up done and its check passed.
    bool startDriven(QProcess& copy, const QString& root, const School& s, const QString& items,
                     QString& errors, const QString& boxes = {})
    {
        QProcessEnvironment env = environment(root, s.home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), items);
        env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), s.go);
        if (!boxes.isEmpty())
            env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), boxes);
        start(copy, env);
        const bool running = QTest::qWaitFor(
            [&] {
                errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       (errors.contains(QLatin1String("menu driver: waiting for the test")) &&
                        errors.contains(QLatin1String("is sound")));
            },
            60000);
        return running && copy.state() == QProcess::Running;
    }
    // Lets the driver go on, then waits for the program to end by itself, with success.
    static void goAndEndWithSuccess(QProcess& copy, const School& s, QString& errors)
    {
        QFile(s.go).open(QIODevice::WriteOnly);
        const bool ended = copy.waitForFinished(60000);
        stop(copy);
        errors += QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
    }
};

// The file changed from outside, then a member's name typed and File > Exit chosen: the one
// message says that the member window's changes cannot be stored (no "Save Changes", no exit
// question), and the program ends with success.
TEST_F(ExitOnAGoneFileTest, ExitAfterTheFileIsGoneEndsWithOneMessage)
{
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        if (QLatin1String(c.name) != QLatin1String("deleted") &&
            QLatin1String(c.name) != QLatin1String("replaced by an older copy"))
            continue;
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("exit-%1").arg(QLatin1String(c.name)));
        const School school = bakerWithCopies(root);
        QProcess copy;
        QString errors;
        ASSERT_TRUE(startDriven(copy, root, school, QStringLiteral("member|E&xit"), errors,
                                QStringLiteral("0")))
            << errors.toStdString();
        c.change(school.path, school.home, school.older, school.other);
        goAndEndWithSuccess(copy, school, errors);
        EXPECT_TRUE(errors.contains(QLatin1String("menu driver: typed into the member window")))
            << errors.toStdString();
        const QStringList asked =
            errors.split(QLatin1Char('\n')).filter(QLatin1String("menu driver: asked "));
        ASSERT_EQ(asked.size(), 1) << errors.toStdString();
        EXPECT_TRUE(asked[0].contains(QLatin1String("\"Changes Not Saved\"")))
            << asked[0].toStdString();
    }
}
