// A scan server's live scan sent while the start's check of the whole file is held, as on a school
// whose file takes minutes to check: the program stores it as it arrives and remembers the
// school's location meanwhile, and SIGTERM right after ends it with success, the scan stored.
#include "tests/app/ProgramTest.h"
#include "tests/support/FakeScanServer.h"
#include "tests/support/OutsideSql.h"

#include <QDate>
#include <csignal>

namespace {

class ScanDuringCheckTest : public ProgramTest
{
};

TEST_F(ScanDuringCheckTest, ALiveScanDuringTheCheckIsStoredAndStaysAfterSigterm)
{
    FakeScanServer server;
    ASSERT_TRUE(server.listen());
    const QString root = homeFile(QStringLiteral("school"));
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString path = home + QStringLiteral("/data.kvd");
    // A door whose scan window holds every minute of today's class.
    copySchemaDatabase(
        path, QString::fromLatin1(kBakerSchool) +
                  QStringLiteral(
                      "INSERT INTO Classes (db, k, description) VALUES ('HQ', 'HQ.c1', 'Adults');"
                      "INSERT INTO ClassTimes (db, k, class, day, [start time], duration, started, "
                      "recurtype, recurfreq) VALUES ('HQ', 'HQ.ct1', 'HQ.c1', %1, 720, 60, 45000, "
                      "0, 1);"
                      "INSERT INTO inputdevices (db, k, name, enabled, tcpserver, tcpport) VALUES "
                      "('HQ', 'HQ.door', 'Door', 1, '127.0.0.1', %2);"
                      "INSERT INTO inputsforclasses (classk, inputk, [use], minutesbeforestart, "
                      "minutes) VALUES ('HQ.ct1', 'HQ.door', 1, 720, 1440);")
                      .arg(QDate::currentDate().dayOfWeek() % 7)
                      .arg(server.port()));
    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_HOLD_CHECK_MS"), QStringLiteral("600000"));
    QProcess copy;
    start(copy, env);
    QString errors;
    ASSERT_TRUE(waitToSee(copy, errors, QStringLiteral("holding the check of the whole file")))
        << errors.toStdString();
    ASSERT_TRUE(server.waitForLine(QStringLiteral("MAIN"), 60000)) << errors.toStdString();

    server.sendLive(QStringLiteral("HQ.door"), QString(), QStringLiteral("1"),
                    QStringLiteral("HQ.2"), QStringLiteral("card"));
    const auto attended = [&] {
        return outsideSql(path, QStringLiteral("SELECT count(*) FROM Attendance WHERE member = "
                                               "'HQ.2'"));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return attended() == QStringLiteral("1"); }, 60000));
    errors += QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("the check of the whole file goes on")))
        << errors.toStdString();
    EXPECT_TRUE(locationStored(root));

    ::kill(pid_t(copy.processId()), SIGTERM);
    errors = endsWithSuccess(copy, errors, 60000);
    EXPECT_EQ(attended(), QStringLiteral("1")) << errors.toStdString();
}

} // namespace
