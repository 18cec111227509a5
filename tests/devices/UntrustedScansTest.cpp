// A scan server on the school's network is believed only so far: what its lines may check in,
// what a line without end does to the link, and links that follow the login.
#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "devices/cTessory.h"
#include "devices/commports.h"
#include "devices/ui/DevicesWindows.h"
#include "devices/ui/frmback.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"
#include "tests/devices/DevicesRegistration.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/FakeScanServer.h"

#include <QFile>
#include <QTest>

namespace {

class TakesMarkers : public QObject, public ScanOwner
{
public:
    bool taken = false;
    bool grabcomm(const QString&, const QString&, const QString&, const QString&) override
    {
        taken = true;
        return true;
    }
};

class UntrustedScansTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        Log::install();
        Log::reopen();
        loginQueries();
        db().execNative("INSERT INTO Classes (db, k, description, art) VALUES "
                        "('HQ', 'HQ.class1', 'Karate adults', 'HQ.karate')");
        ann = member("Ann", "Ito");
        bob = member("Bob", "Ray");
        ASSERT_TRUE(server.listen());
        for (const char* device : {"HQ.door", "HQ.A"})
            db().execNative(
                "INSERT INTO inputdevices (db, k, name, enabled, tcpserver, tcpport) "
                "VALUES ('HQ', ?, ?, 1, '127.0.0.1', ?)",
                {QString::fromLatin1(device), QString::fromLatin1(device), server.port()});
        // Friday 15 November 2024, in the scan window of a Friday class.
        Clock::setFixed({QDate(2024, 11, 15), QTime(17, 50)});
        db().execNative("INSERT INTO inputsforclasses (classk, inputk, [use], "
                        "minutesbeforestart, minutes) VALUES (?, 'HQ.door', 1, 15, 30)",
                        {classTime(5, 1080)});
        back = std::make_unique<frmback>();
    }
    void TearDown() override
    {
        back.reset();
        forgetDevicesRegistration();
        Log::uninstall();
        ContractSchoolTest::TearDown();
    }
    static void loginQueries()
    {
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
    }

    // A device's read that a marker takes: every line sent before it has been handled by then.
    void settle()
    {
        TakesMarkers marker;
        commports::shared().claimDevice("HQ.A", &marker);
        server.sendLive("HQ.A", "", "4", "", "marker");
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.taken; }, 5000));
    }
    int attendances(const QString& member)
    {
        return db()
            .scalarNative("SELECT count(*) FROM Attendance WHERE member = ?", {member})
            .toInt();
    }
    static QString logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString ann, bob;
    FakeScanServer server;
    std::unique_ptr<frmback> back;
};

TEST_F(UntrustedScansTest, LinesOfTheServerAreRecordedOrRefusedAndEachRefusalLoggedOnce)
{
    cTessory::shared().connect2Tessory();
    ASSERT_TRUE(server.waitForLine("MAIN"));
    const QString monday = classTime(1, 600);
    const QString resting = member("Rei", "Sato", "HQ.loc", false);
    const QString mondayEvening =
        QString::number(Db::toSerial(QDate(2024, 11, 11), QTime(18, 0)), 'f', 6);
    const auto timed = [&](const QString& time, const QString& classTime, const QString& who) {
        return QStringLiteral("2|%1|HQ.door|%2|1|%3|card").arg(time, classTime, who).toLatin1();
    };
    struct Case
    {
        const char* name;
        QByteArray line;
        QString recorded; // the member who attends afterwards, or empty
        QString logged;   // the one line logged
    } cases[] = {
        {"a member now", ("1|HQ.door||1|" + ann + "|card").toLatin1(), ann, {}},
        {"a member at a time", timed(mondayEvening, monday, bob), bob, {}},
        {"an inactive member", ("1|HQ.door||1|" + resting + "|card").toLatin1(), resting,
         "Device HQ.door checked in member " + resting + ", who is not active"},
        {"no member", "1|HQ.door||1||card", {}, "refused: the scan names no member."},
        {"an unknown member",
         "1|HQ.door||1|HQ.999|card",
         {},
         "refused: no member has the key HQ.999."},
        {"SQL for a member",
         "1|HQ.door||1|x' OR '1'='1|card",
         {},
         "refused: the member key \"x' OR '1'='1\" is not a record key."},
        {"a NUL in the member",
         ("1|HQ.door||1|" + ann).toLatin1() + QByteArray(1, '\0') + "|card",
         {},
         "refused: the member key \"" + ann + "?\" is not a record key."},
        {"a 3 KB member",
         "1|HQ.door||1|" + QByteArray(3000, 'k') + "|card",
         {},
         "(3000 characters)\" is not a record key."},
        {"an unknown class",
         timed(mondayEvening, "HQ.999", ann),
         {},
         "refused: no class time has the key HQ.999."},
        {"a day the class does not meet",
         timed("45609.75", monday, ann),
         {},
         "does not meet on 2024-11-13"},
        {"year 100",
         timed(QString::number(Db::toSerial(QDate(100, 1, 1)), 'f', 0), monday, ann),
         {},
         "the scan's date 0100-01-01 is not"},
        {"the first day", timed("0.5", monday, ann), {}, "the scan's date 1899-12-30 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logFrom = logText().size();
        const int before = c.recorded.isEmpty() ? 0 : attendances(c.recorded);
        server.sendRaw(c.line + '\r');
        settle();
        const QString logged = logText().mid(logFrom);
        if (!c.recorded.isEmpty()) {
            EXPECT_EQ(attendances(c.recorded), before + 1);
        }
        if (c.logged.isEmpty()) {
            EXPECT_FALSE(logged.contains("refused")) << logged.toStdString();
        } else {
            EXPECT_EQ(logged.count(c.logged), 1) << logged.toStdString();
            EXPECT_EQ(logged.count('\n'), 1) << logged.toStdString();
        }
    }
    // Only the three members at their classes attend.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), 3);
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance a WHERE NOT EXISTS (SELECT 1 "
                                "FROM Members m WHERE m.k = a.member) OR NOT EXISTS (SELECT 1 "
                                "FROM ClassTimes c WHERE c.k = a.class)")
                  .toInt(),
              0);
}

TEST_F(UntrustedScansTest, ALineWithoutEndClosesTheLinkWhichComesBackForTheNextScan)
{
    cTessory::shared().connect2Tessory();
    ASSERT_TRUE(server.waitForLine("MAIN"));
    const qsizetype logFrom = logText().size();
    // A good line, then 10 MB without a CR.
    server.sendRaw(("1|HQ.door||1|" + ann + "|card\r").toLatin1() + QByteArray(10 << 20, 'x'));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cTessory::shared().state(0) == LinkSocket::Closed; }, 10000));
    EXPECT_EQ(cTessory::shared().carried(0), 0);
    EXPECT_EQ(attendances(ann), 1) << "the line before it counts";
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnectionCount() == 0; }, 10000));
    EXPECT_EQ(logText().mid(logFrom).count("sent a line longer than 4096 characters"), 1);

    // The watchdog opens it again, as after any failure.
    const int connections = server.connectionCount();
    Clock::advance(10);
    back->timerreconnect_Timer();
    ASSERT_TRUE(server.waitForConnections(connections + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.lines(connections).contains("MAIN"); }, 3000));
    server.sendLive("HQ.door", "", "1", bob, "card");
    settle();
    EXPECT_EQ(attendances(bob), 1);
}

TEST_F(UntrustedScansTest, LinksEndWithTheSessionAndTheNextLoginStartsThemAgain)
{
    Devices::registerWindows();
    Routines::afterlogin();
    ASSERT_TRUE(server.waitForLine("MAIN"));
    ASSERT_EQ(server.connectionCount(), 1);

    DBCalls::closedb(); // logging out
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnectionCount() == 0; }, 3000));
    Clock::advance(10);
    back->timerreconnect_Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connectionCount(), 1) << "nobody is logged in: no link";

    newSession(ann);
    loginQueries();
    Routines::afterlogin();
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.lines(1).contains("MAIN"); }, 3000));
    server.sendLive("HQ.door", "", "1", bob, "card");
    settle();
    EXPECT_EQ(attendances(bob), 1);
}

} // namespace
