// What a scan does: the scan window that holds its minute on a day its class occurs, claims
// that take scans first, timed scans on their own day, and the stored scans replayed.
#include "devices/CheckIn.h"

#include "billing/Financials.h"
#include "core/BackgroundCheck.h"
#include "core/DBCalls.h"
#include "core/DatabaseFileWatch.h"
#include "core/RatingHook.h"
#include "core/WholeFileCheck.h"
#include "devices/cTessory.h"
#include "devices/commports.h"
#include "devices/ui/frmback.h"
#include "members/ui/StudentUpdater.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"
#include "schedule/Ratings.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/FakeScanServer.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <future>
#include <thread>

namespace {

// A window part that claims devices: it answers as told and writes down what it was given.
class OwnerStandIn : public QObject, public ScanOwner
{
public:
    // What grabcomm() returns: true takes the scan, false leaves it to the check-in.
    bool answer = true;
    // One "device/code" entry for each scan given, in the order they came.
    QStringList taken;
    std::function<void()> whileTaking;
    bool grabcomm(const QString& device, const QString&, const QString&,
                  const QString& code) override
    {
        // Written down before whileTaking runs, so that the callback sees the scan it is called
        // for, and scans that arrive in an event loop it starts are listed behind it.
        taken << device + "/" + code;
        if (whileTaking)
            whileTaking();
        return answer;
    }
};

// Runs `onKey` as a key press reaches the object it watches.
class KeyWatch : public QObject
{
public:
    explicit KeyWatch(std::function<void()> onKey) : m_onKey(std::move(onKey)) {}
    // Returning false lets the event go on to the widget: the watch looks on and swallows nothing.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_onKey();
        return false;
    }

private:
    std::function<void()> m_onKey;
};

class CheckInTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        db();
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
        db().execNative("INSERT INTO Classes (db, k, description, art) VALUES "
                        "('HQ', 'HQ.class1', 'Karate adults', 'HQ.karate')");
        ann = member("Ann", "Ito");
        // Stands in for the recording of an attendance. Day, month and year come in that order and
        // are written year first without leading zeros, so 4 November reads "2024-11-4". No
        // Attendance row is stored; returning recordAnswer as false plays a recording that did not
        // succeed.
        actions.record = [this](const QString& member, const QString& classTime, int day, int month,
                                int year) {
            recorded << QStringLiteral("%1@%2 %3-%4-%5")
                            .arg(member, classTime)
                            .arg(year)
                            .arg(month)
                            .arg(day);
            return recordAnswer;
        };
        // Tests replace this to make the step after the recording fail. The entries carry no date,
        // unlike those in recorded.
        actions.queueMember = [this](const QString& member, const QString& classTime) {
            queued << member + "@" + classTime;
        };
    }

    // A scan window of device HQ.door on a class time of the weekday (0 = Sunday).
    QString window(int weekday, int start, int before, int minutes,
                   const QString& device = QStringLiteral("HQ.door"))
    {
        const QString ct = classTime(weekday, start);
        db().execNative("INSERT INTO inputsforclasses (classk, inputk, [use], minutesbeforestart, "
                        "minutes) VALUES (?, ?, 1, ?, ?)",
                        {ct, device, before, minutes});
        return ct;
    }
    void scanAt(const QDateTime& moment, const QString& type = QStringLiteral("1"))
    {
        Clock::setFixed(moment);
        // The empty target and the time 0 make this a live scan: its moment is the clock's, and
        // its class has to be found through the windows of HQ.door.
        CheckIn::handlescan(db(), {"HQ.door", "", type, ann, "card", 0}, actions);
    }
    // The fields are QVariants so that a test can store what a sound row would not have: a missing
    // stamp or target, a text or raw bytes. The target is the key of the class time that the scan
    // names.
    void storeScan(const QVariant& stamp, const QVariant& type, const QVariant& target,
                   const QVariant& subject, const QVariant& device = QStringLiteral("HQ.door"))
    {
        db().execNative("INSERT INTO scanned (k, target, theType, s, HASH, stamp) VALUES "
                        "(?, ?, ?, ?, 'card', ?)",
                        {device, target, type, subject, stamp});
    }
    int attendances(const QString& member)
    {
        return db()
            .scalarNative("SELECT count(*) FROM Attendance WHERE member = ?", {member})
            .toInt();
    }

    QString ann;
    CheckIn::Actions actions;
    bool recordAnswer = true;
    QStringList recorded;
    QStringList queued;
};

// The weekday matters to the windows, which count from Sunday as 0: this day is 5 and the next one
// 6.
const QDate Friday(2024, 11, 15);
const QDate Saturday(2024, 11, 16);

TEST_F(CheckInTest, AScanChecksInOnlyWithinItsWindow)
{
    const QString evening = window(5, 1080, 15, 30);
    // Starts at 00:10 and opens 20 minutes before, which is 10 minutes before midnight, and lasts
    // until 00:10. Of that span just the part on Saturday itself counts: 00:05 is inside, 23:55 on
    // Friday is not.
    const QString midnight = window(6, 10, 20, 20);
    struct Case
    {
        QDateTime at;
        QString checkedInTo;
    } cases[] = {
        {{Friday, QTime(17, 44, 59)}, {}},      {{Friday, QTime(17, 45, 0)}, evening},
        {{Friday, QTime(18, 14, 59)}, evening}, {{Friday, QTime(18, 15, 0)}, {}},
        {{Friday, QTime(23, 55, 0)}, {}}, // the window does not run back over midnight
        {{Saturday, QTime(0, 5, 0)}, midnight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        // Both lists grow with each scan, so they are emptied for every moment tried.
        recorded.clear();
        queued.clear();
        scanAt(c.at);
        const QStringList expected = c.checkedInTo.isEmpty()
                                         ? QStringList()
                                         : QStringList{QStringLiteral("%1@%2 %3-%4-%5")
                                                           .arg(ann, c.checkedInTo)
                                                           .arg(c.at.date().year())
                                                           .arg(c.at.date().month())
                                                           .arg(c.at.date().day())};
        EXPECT_EQ(recorded, expected);
        // A member who is checked in is also queued, and one outside the window is neither.
        EXPECT_EQ(queued.size(), expected.size());
    }
}

TEST_F(CheckInTest, TheFirstWindowWhoseClassOccursTodayTakesTheScan)
{
    const QString monday = window(1, 1080, 15, 30); // holds the minute, but not on a Friday
    // Runs from 17:35 to 18:05 and so holds 17:50, as the next window from 17:45 to 18:15 does. It
    // is both stored first and starts earlier.
    const QString first = window(5, 1070, 15, 30);
    window(5, 1080, 15, 30); // matches too, comes second
    window(5, 1080, 15, 30, "HQ.other");
    scanAt({Friday, QTime(17, 50)});
    EXPECT_EQ(recorded, QStringList({ann + "@" + first + " 2024-11-15"}));
    EXPECT_EQ(queued, QStringList({ann + "@" + first}));
    Q_UNUSED(monday);
}

TEST_F(CheckInTest, OnlyMemberScansCheckInAndAClaimingOwnerComesFirst)
{
    window(5, 1080, 15, 30);
    // The window is open at this moment, so the type alone keeps these scans from being recorded.
    for (const char* type : {"2", "4", "x"}) {
        scanAt({Friday, QTime(17, 50)}, type);
        EXPECT_TRUE(recorded.isEmpty()) << type;
    }
    OwnerStandIn owner;
    // The owner is captured by reference, so changing its answer further down changes what the
    // next scan meets without setting dispatch again.
    actions.dispatch = [&](const QString& device, const QString& type, const QString& subject,
                           const QString& code) {
        return owner.grabcomm(device, type, subject, code);
    };
    scanAt({Friday, QTime(17, 50)});
    EXPECT_EQ(owner.taken, QStringList({"HQ.door/card"}));
    EXPECT_TRUE(recorded.isEmpty()) << "the owner took it";
    // The same scan once more, now declined: one recording shows that the check-in follows the
    // owner's refusal and that the first scan left nothing behind.
    owner.answer = false;
    scanAt({Friday, QTime(17, 50)});
    EXPECT_EQ(recorded.size(), 1) << "declined: check-in goes on";
}

TEST_F(CheckInTest, ATimedScanIsRecordedOnItsOwnDayWhenItNamesItsClass)
{
    const QString monday = window(1, 1080, 15, 30);
    int claims = 0;
    // Would claim whatever it is asked about, so a timed scan offered to it would be both counted
    // and lost to the recording.
    actions.dispatch = [&](const QString&, const QString&, const QString&, const QString&) {
        ++claims;
        return true;
    };
    // Noon is far outside the window of 17:45 to 18:15. The scan is recorded all the same, because
    // a timed scan that names its class time needs no window.
    const double mondayNoon = Db::toSerial(QDate(2024, 11, 11), QTime(12, 0));
    CheckIn::handlescan(db(), {"HQ.door", monday, "1", ann, "card", mondayNoon}, actions);
    // The same member and moment without a class time: nothing is recorded, as there is no class
    // to record it for. The third scan names the class but has type 2, which is no member's
    // check-in.
    CheckIn::handlescan(db(), {"HQ.door", "", "1", ann, "card", mondayNoon}, actions);
    CheckIn::handlescan(db(), {"HQ.door", monday, "2", "HQ.item", "bar", mondayNoon}, actions);
    EXPECT_EQ(recorded, QStringList({ann + "@" + monday + " 2024-11-11"}));
    EXPECT_EQ(claims, 0) << "timed scans go to no owner";
}

// Today is Friday 15 November 2024.
TEST_F(CheckInTest, AScanIsRecordedOnlyForAMemberAtAClassThatMeetsThatDay)
{
    const QString monday = classTime(1, 600);
    const QString gone = classTime(1, 700);
    db().execNative("UPDATE ClassTimes SET deleted = 45000 WHERE k = ?", {gone});
    // The last argument makes the member inactive. Such a member is still recorded.
    const QString resting = member("Rei", "Sato", "HQ.loc", false);
    const auto at = [](int y, int m, int d) { return Db::toSerial(QDate(y, m, d), QTime(18, 0)); };
    // The limits are counted from today, 15 November: 21 October is 25 days back and accepted, 14
    // October is 32 days back and refused, although both are Mondays on which the class meets. The
    // time 1e-9 is not 0, so it is a timed scan on the first day of the serial dates, 30 December
    // 1899, while 1e300 is beyond any date and shows as "(none)". The long key has 1048576 letters
    // and two more characters, hence 1048578.
    struct Case
    {
        const char* name;
        QString member;
        QString classTime;
        double time;
        // A piece of the expected reason, not the whole text.
        const char* refusal; // empty: recorded
    } cases[] = {
        {"a member at a lesson", ann, monday, at(2024, 11, 11), ""},
        {"a Monday 25 days back", ann, monday, at(2024, 10, 21), ""},
        {"an inactive member, with a warning", resting, monday, at(2024, 11, 11), ""},
        {"no member", "", monday, at(2024, 11, 11), "names no member"},
        {"an unknown member", "HQ.999", monday, at(2024, 11, 11), "no member has the key HQ.999"},
        {"SQL for a key", "x' OR '1'='1", monday, at(2024, 11, 11), "is not a record key"},
        {"a NUL in the key", ann + QChar(0), monday, at(2024, 11, 11), "is not a record key"},
        {"a 1 MB key", QString(1 << 20, 'a') + ".1", monday, at(2024, 11, 11),
         "(1048578 characters)\" is not a record key"},
        {"an unknown class time", ann, "HQ.999", at(2024, 11, 11), "no class time has the key"},
        {"a deleted class time", ann, gone, at(2024, 11, 11), "no class time has the key"},
        {"a day the class does not meet", ann, monday, at(2024, 11, 13), "does not meet on"},
        {"a Monday 32 days back", ann, monday, at(2024, 10, 14),
         "2024-10-14 is not within 31 days"},
        {"after tomorrow", ann, monday, at(2024, 11, 18), "2024-11-18 is not within"},
        {"year 100", ann, monday, Db::toSerial(QDate(100, 3, 1)), "is not within"},
        {"the first day", ann, monday, 1e-9, "1899-12-30 is not within"},
        {"past every date", ann, monday, 1e300, "(none) is not within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded.clear();
        queued.clear();
        const CheckIn::Result result = CheckIn::handlescan(
            db(), {"HQ.door", c.classTime, "1", c.member, "card", c.time}, actions);
        if (QString::fromLatin1(c.refusal).isEmpty()) {
            EXPECT_EQ(result.outcome, CheckIn::Result::Done) << result.reason.toStdString();
            EXPECT_EQ(recorded.size(), 1);
            EXPECT_EQ(queued.size(), 1);
        } else {
            EXPECT_EQ(result.outcome, CheckIn::Result::Refused);
            // The reason is cut for the failure message, so that a reason which did carry the 1 MB
            // key would not flood the output.
            EXPECT_TRUE(result.reason.contains(QLatin1String(c.refusal)))
                << result.reason.left(200).toStdString();
            // Holds for the 1 MB key as well: its length is told instead of the key.
            EXPECT_LT(result.reason.size(), 200) << "a log line, not the scan";
            EXPECT_TRUE(recorded.isEmpty());
            // The refusal has to come before both actions, since a member queued first would stay
            // queued for a scan that is not recorded.
            EXPECT_TRUE(queued.isEmpty()) << "nothing queued for a refused scan";
        }
    }
}

TEST_F(CheckInTest, ALiveScanOfAnUnknownMemberIsRefusedBeforeAnyWindowIsLookedFor)
{
    // Open at 17:50, so that a refusal can only come from the member's key: none at all, one that
    // no member has, and one that is not a key.
    window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    for (const QString& who : {QString(), QStringLiteral("HQ.999"), QStringLiteral("a'b")}) {
        const CheckIn::Result result =
            CheckIn::handlescan(db(), {"HQ.door", "", "1", who, "card", 0}, actions);
        EXPECT_EQ(result.outcome, CheckIn::Result::Refused) << who.toStdString();
    }
    EXPECT_TRUE(recorded.isEmpty());
    const CheckIn::Result item =
        CheckIn::handlescan(db(), {"HQ.door", "", "2", "nonsense", "card", 0}, actions);
    // Done, not Refused, though "nonsense" is no key: the subject is checked as a member's key
    // just for type 1.
    EXPECT_EQ(item.outcome, CheckIn::Result::Done) << "other types are no member's check-in";
}

TEST_F(CheckInTest, StoredScansAreHandledOldestFirstDeletedOrSetAside)
{
    const QString friday = window(5, 1080, 15, 30);
    const QString monday = classTime(1, 600);
    Clock::setFixed({Friday, QTime(17, 50)});
    // 4 November is the serial day 45600 and 11 November 45607, both Mondays. Adding 2 to the
    // later one gives Wednesday the 13th, on which the class does not meet.
    const double earlier = Db::toSerial(QDate(2024, 11, 4), QTime(10, 0));
    const double later = Db::toSerial(QDate(2024, 11, 11), QTime(10, 0));
    storeScan(later, "1", monday, ann);
    storeScan(earlier, "1", monday, ann);
    storeScan(earlier, "2", "", "HQ.item");   // no effect
    storeScan(QVariant(), "1", monday, ann);  // a missing stamp
    storeScan(later, "1", QVariant(), ann);   // a missing target
    storeScan(later, "1", monday, "HQ.999");  // no such member
    storeScan(later + 2, "1", monday, ann);   // a Wednesday
    storeScan(0, "1", "", ann);               // at 0: now, through the scan windows
    storeScan("yesterday", "1", monday, ann); // a stamp that is no number
    storeScan(QByteArray("\x01\x02"), "1", monday, ann);
    storeScan(QString::number(earlier + 0.25), "1", monday, ann); // a number kept as text

    // Eleven rows go in. Five are deleted: the four that are recorded and the type 2 scan, which
    // has no effect but is done with. The other six stay in the table with a reason.
    const int deleted = CheckIn::replay(
        db(), [&](const Scan& scan) { return CheckIn::handlescan(db(), scan, actions); });
    // The scan at 0 sorts before all dates and is recorded for today's class. The two of 4
    // November follow, the one kept as text among them, and the one of 11 November is last, though
    // it was stored first.
    EXPECT_EQ(recorded,
              QStringList({ann + "@" + friday + " 2024-11-15", ann + "@" + monday + " 2024-11-4",
                           ann + "@" + monday + " 2024-11-4", ann + "@" + monday + " 2024-11-11"}));
    EXPECT_EQ(deleted, 5);
    // Sorted by the reason's text, so that each has a fixed place: a quotation mark comes before a
    // bracket and a bracket before a letter. A row left without a reason would read "(not set
    // aside)" and fail the comparisons.
    const auto aside = [&] {
        QStringList reasons;
        auto rs = db().openNative("SELECT refused FROM scanned ORDER BY refused");
        for (; !rs->eof(); rs->moveNext())
            reasons << rs->textOr("refused", "(not set aside)");
        return reasons;
    };
    const QStringList reasons = aside();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(reasons.size(), 6);
    EXPECT_TRUE(reasons[0].startsWith("class time " + monday + " does not meet on 2024-11-13"));
    EXPECT_EQ(reasons[1], "its stamp \"yesterday\" is not a number");
    EXPECT_EQ(reasons[2], "its stamp (2 bytes) is not a number");
    EXPECT_EQ(reasons[3], "its stamp is missing");
    EXPECT_EQ(reasons[4], "its target is missing");
    EXPECT_EQ(reasons[5], "no member has the key HQ.999");

    // Set aside: never tried again.
    recorded.clear();
    // The callback fails the test if it is called at all, and the result 0 shows that no row was
    // deleted either.
    EXPECT_EQ(CheckIn::replay(db(),
                              [&](const Scan& scan) {
                                  ADD_FAILURE() << "tried again";
                                  return CheckIn::handlescan(db(), scan, actions);
                              }),
              0);
    EXPECT_EQ(aside(), reasons);
}

// A stored scan's row taken while its scan is recorded (another desk, a scan server clearing its
// queue): the recording goes with the row's deletion, so the scan is never recorded twice.
TEST_F(CheckInTest, AStoredScanWhoseRowWasTakenMeanwhileIsNotRecorded)
{
    const QString monday = classTime(1, 600);
    storeScan(Db::toSerial(QDate(2024, 11, 11)) + 0.5, "1", monday, ann);
    // replayOne() is given the row by its rowid, as the table's own columns need not tell two
    // scans apart.
    const qint64 row = db().scalarNative("SELECT rowid FROM scanned").toLongLong();
    const int before = db().scalarNative("SELECT count(*) FROM Attendance").toInt();
    const CheckIn::Replayed done = CheckIn::replayOne(db(), row, [&](const Scan& scan) {
        const CheckIn::Result result = CheckIn::handlescan(db(), scan, actions);
        // Plays the other desk: the row goes after the scan was handled but before replayOne()
        // deletes it itself, so that its own deletion finds nothing.
        db().execNative("DELETE FROM scanned");
        return result;
    });
    EXPECT_EQ(done, CheckIn::Replayed::Stays);
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), before);
    // The deletion above ran on the same connection within what replayOne() undoes, so the row is
    // back. That one row is the sign that everything was rolled back and not just reported as
    // Stays.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), 1);
}

TEST_F(CheckInTest, AStoredScanWhoseRecordingFailsStaysAndBlocksNothing)
{
    const QString monday = classTime(1, 600);
    const QString bob = member("Bob", "Ray");
    storeScan(Db::toSerial(QDate(2024, 11, 11)) + 0.5, "1", monday, ann);
    storeScan(Db::toSerial(QDate(2024, 11, 4)) + 0.5, "1", monday, bob);
    // Two ways to fail: Ann's recording answers false, and Bob's raises before it is tried. Bob's
    // scan is the older one and so comes first; Ann's must be reached in spite of it.
    recordAnswer = false;
    int calls = 0;
    CheckIn::replay(db(), [&](const Scan& scan) {
        ++calls;
        if (scan.subject == bob)
            throw talvora::Error("The database is locked.");
        return CheckIn::handlescan(db(), scan, actions);
    });
    EXPECT_EQ(calls, 2);
    // Still without a reason, unlike a refused scan. That is what lets the next replay take them
    // up again.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned WHERE refused IS NULL").toInt(), 2);
    recordAnswer = true;
    CheckIn::replay(db(),
                    [&](const Scan& scan) { return CheckIn::handlescan(db(), scan, actions); });
    // Once the recording succeeds, both scans are recorded and their rows go.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), 0);
}

TEST_F(CheckInTest, ARecordedCheckInIsDoneWhateverTellingTheWindowsAfterItDoes)
{
    const QString monday = classTime(1, 600);
    // Raises in both cases below, yet it matters in neither: a recording that succeeded stays
    // done, and one that did not has failed already.
    actions.queueMember = [](const QString&, const QString&) {
        throw talvora::Error("The open windows could not be told.");
    };
    struct Case
    {
        bool recordedAnswer;
        bool raises;   // the failure reaches the caller
        int scansLeft; // of the one stored scan
    };
    // With a true answer the failure of queueMember stays inside handlescan() and the row is
    // deleted. With a false one handlescan() raises and the row stays for another try.
    const Case cases[] = {{true, false, 0}, {false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordedAnswer ? "recorded" : "not recorded");
        db().execNative("DELETE FROM scanned");
        recorded.clear();
        recordAnswer = c.recordedAnswer;
        storeScan(Db::toSerial(QDate(2024, 11, 11)) + 0.5, "1", monday, ann);
        bool raised = false;
        CheckIn::replay(db(), [&](const Scan& scan) {
            try {
                return CheckIn::handlescan(db(), scan, actions);
            } catch (const talvora::Error&) {
                raised = true;
                // Raised again so that replay() meets the failure as it would without this note of
                // it.
                throw;
            }
        });
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(recorded.size(), 1);
        EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), c.scansLeft)
            << "a recorded scan is not tried again";
    }
}

// --- Through the background window, its links and the claims --------------------------------

class CheckInWindowTest : public CheckInTest
{
protected:
    void SetUp() override
    {
        CheckInTest::SetUp();
        // The server listens first, because the device rows below carry its port.
        ASSERT_TRUE(server.listen());
        for (const char* device : {"HQ.door", "HQ.A", "HQ.B"})
            db().execNative(
                "INSERT INTO inputdevices (db, k, name, enabled, tcpserver, tcpport) "
                "VALUES ('HQ', ?, ?, 1, '127.0.0.1', ?)",
                {QString::fromLatin1(device), QString::fromLatin1(device), server.port()});
        back = std::make_unique<frmback>();
        cTessory::shared().connect2Tessory(); // the login's step
        // MAIN is the first line the program sends on a new link, so its arrival shows that the
        // link is up before a test sends scans or counts lines.
        ASSERT_TRUE(server.waitForLine("MAIN"));
    }
    void TearDown() override
    {
        // The window goes before the base fixture takes down what it was built on.
        back.reset();
        CheckInTest::TearDown();
    }
    // Sends a line of a claimed device after what was sent and waits until it is taken: every
    // line before it has been handled by then.
    void settle()
    {
        // The marker claims HQ.A for the length of this call, and its claim ends when it is
        // destroyed. A test that needs HQ.A for an owner of its own cannot keep it across
        // settle().
        OwnerStandIn marker;
        commports::shared().claimDevice("HQ.A", &marker);
        // Type 4 on a claimed device goes to the marker and checks nobody in.
        server.sendLive("HQ.A", "", "4", "", "marker");
        // An ASSERT in a helper leaves the helper and not the test, so after a timeout the test
        // goes on, already marked as failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !marker.taken.isEmpty(); }, 3000));
    }

    FakeScanServer server;
    std::unique_ptr<frmback> back;
};

TEST_F(CheckInWindowTest, AMemberScannedTwiceInAWindowAttendsOnceAndIsQueuedTwice)
{
    const QString evening = window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    server.sendLive("HQ.door", "", "1", ann, "card");
    server.sendLive("HQ.door", "", "1", ann, "card");
    settle();
    Members::studentUpdater().doUpdates();
    // The key stands twice in the list, once for each scan, while the attendance below is stored
    // once.
    EXPECT_EQ(Members::studentUpdater().keylist(), QStringLiteral("'%1','%1'").arg(ann));
    EXPECT_EQ(attendances(ann), 1);
    EXPECT_EQ(db().scalarNative("SELECT class FROM Attendance WHERE member = ?", {ann}).toString(),
              evening);
}

// A scan the background window records is saved whatever fails after its commit: each failure
// of what follows it (the account it charged read again by an open account window) is told as
// the scan saved.
TEST_F(CheckInWindowTest, AScanRecordedIsToldAsSavedWhenWhatFollowsItFails)
{
    window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], isstock) "
                    "VALUES ('HQ', 'HQ.casual', 'Casual Lesson', 5, 15, 0)");
    // The class now costs an extra fee, so that an attendance charges an account and there is
    // something to read again after the commit.
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual'");
    // Reads the database on purpose: this is a statement that runs after the commit and can
    // therefore be made to fail.
    Financials::setAccountReloader([this](const QString& account) {
        db().scalarNative("SELECT total(amt) FROM ledger WHERE account = ?", {account});
    });
    // The reloader holds `this`, so it is taken away when the test ends, also when an ASSERT
    // leaves the test early.
    const auto noAccountWindow = qScopeGuard([] { Financials::setAccountReloader({}); });
    // The save is repeated with a different statement failing each time. The reset removes the
    // attendance, since a member already attending would not be recorded again; the stored count
    // is how the helper tells whether the scan was saved.
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset = [&] { db().execNative("DELETE FROM Attendance"); },
         .save =
             [&] {
                 server.sendLive("HQ.door", "", "1", ann, "card");
                 settle();
             },
         .stored = [&] { return QString::number(attendances(ann)); },
         .eachUnreadTold = true});
    // Without this the test could pass with nothing failed after the commit.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

// A door scan that moves the member's rung stores the attendance and the rung in one commit, and
// so does a scan the server stored, with the deletion of its row: the desk waits for the disk at
// most twice (the log's start and the commit). Whichever statement fails, all of it is stored or
// none, and a stored scan none of which is stored stays for the next try.
TEST_F(CheckInWindowTest, AScanThatMovesTheRungIsStoredWholeInOneCommit)
{
    const QString evening = window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    db().execNative("INSERT INTO art (db, k, name, display, ratingdays) VALUES "
                    "('HQ', 'HQ.karate', 'Karate', 1, 90)");
    // Each class now gives one point and the Yellow rung needs one, so a single attendance is
    // enough to move the member.
    db().execNative("UPDATE ClassTimes SET points = 1");
    db().execNative("INSERT INTO ratings (db, k, artk, name, points, font) VALUES "
                    "('HQ', 'HQ.yellow', 'HQ.karate', 'Yellow', 1, 0)");
    // The member broadcast recomputes a rating queued with it, as the program's does.
    RatingHook::install([](const QString& art, const QString& member, bool notify) {
        Attendance::updateMemberRatings(art, member, notify);
    });
    // An empty list means that the member has no rung at all, which is how each try starts.
    const auto rung = [&] {
        return rows("SELECT ratingk FROM [student art] WHERE memberk = ?", {ann});
    };
    const auto storedScans = [&] {
        return db().scalarNative("SELECT count(*) FROM scanned").toInt();
    };
    // The door scan has no row to store, so its store does nothing. Both cases then go through the
    // same checks, with 0 or 1 stored scans at the start.
    const struct
    {
        const char* scan;
        std::function<void()> store; // before the scan is read: a stored scan's row
        std::function<void()> read;
    } cases[] = {
        {"a scan at the door", [] {},
         [&] {
             server.sendLive("HQ.door", "", "1", ann, "card");
             settle();
         }},
        {"a scan the server stored",
         [&] { storeScan(Db::toSerial(Friday, QTime(17, 50)), "1", evening, ann); },
         [&] {
             // As the file watch tells the window of the server's row.
             back->storedScansMayHaveChanged();
             back->timerreconnect_Timer();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scan);
        // Attendance, rung and stored scans are put back to the same start before each try;
        // otherwise what an earlier try stored would pass for the work of this one.
        const auto reset = [&] {
            db().execNative("DELETE FROM Attendance");
            db().execNative("DELETE FROM [student art]");
            db().execNative("DELETE FROM scanned");
            c.store();
            dialogs().clear();
        };
        reset();
        db().checkpointsApart(); // the log emptied, as between two members at the door
        const int before = FlushCounter::onThisThread();
        c.read();
        // The counter keeps running, so the difference is what this scan cost. At least one flush
        // is needed for the scan to be on the disk at all.
        const int flushes = FlushCounter::onThisThread() - before;
        EXPECT_GE(flushes, 1) << "stored on disk";
        EXPECT_LE(flushes, 2);
        EXPECT_EQ(attendances(ann), 1);
        EXPECT_EQ(rung(), QStringList({"HQ.yellow"}));
        EXPECT_EQ(storedScans(), 0);

        int failures = 0;
        // The first statement fails in the first round, the second in the next, and so on, until a
        // round ends before its failing statement is reached. The 200 keeps the loop from running
        // on for good if that does not happen.
        for (int failing = 1; failing <= 200; ++failing) {
            SCOPED_TRACE(failing);
            reset();
            // What must still be there if nothing gets recorded: 1 for the stored scan, 0 for the
            // one at the door.
            const int stored = storedScans();
            db().failStatement(failing);
            c.read();
            const bool whole = failureNeverCame(db(), failing);
            const bool recorded = attendances(ann) == 1;
            // The attendance decides what the other two must be: with it the rung is there and the
            // row gone, without it there is no rung and the row has stayed. Any mixture means that
            // they were not one commit.
            EXPECT_EQ(rung(), recorded ? QStringList({"HQ.yellow"}) : QStringList());
            EXPECT_EQ(storedScans(), recorded ? 0 : stored);
            if (whole) {
                // In the round without a failure the scan has to be recorded; the loop ends there.
                EXPECT_TRUE(recorded);
                break;
            }
            // Counts the rounds in which nothing was stored. One above zero shows that the
            // failures did reach statements before the commit.
            failures += recorded ? 0 : 1;
        }
        EXPECT_GT(failures, 0);
    }
}

// The open account windows read what a scan charged once it is stored, a scan the server stored
// as well: after the transaction that records it and deletes its row has committed.
TEST_F(CheckInWindowTest, TheAccountsAScanChargedAreReadOnceItIsStored)
{
    const QString evening = window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], isstock) "
                    "VALUES ('HQ', 'HQ.casual', 'Casual Lesson', 5, 15, 0)");
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual'");
    QStringList read;
    // Writes down, at the moment an account is read, whether a transaction is open and how many
    // stored scans are left. A read inside the transaction would give 1 for the first.
    Financials::setAccountReloader([&](const QString&) {
        read << QStringLiteral("transaction open %1, scans stored %2")
                    .arg(db().inTransaction())
                    .arg(db().scalarNative("SELECT count(*) FROM scanned").toInt());
    });
    const auto noAccountWindow = qScopeGuard([] { Financials::setAccountReloader({}); });
    storeScan(Db::toSerial(Friday, QTime(17, 50)), "1", evening, ann);
    back->timerreconnect_Timer();
    ASSERT_EQ(attendances(ann), 1);
    // Without a reading the loop below would check nothing and pass.
    ASSERT_FALSE(read.isEmpty());
    for (const QString& reading : read)
        EXPECT_EQ(reading, QStringLiteral("transaction open 0, scans stored 0"));
}

TEST_F(CheckInWindowTest, ClaimsAreToldToTheServerAndEndWithTheirOwner)
{
    commports& claims = commports::shared();
    OwnerStandIn x, y;
    // The lines up to here belong to SetUp(); the comparisons start behind them.
    const int from = int(server.allLines().size());
    claims.claimDevice("HQ.A", &x);
    // An owner holds one device at a time, so claiming HQ.B first gives up HQ.A. That is the
    // cancel line among the four expected.
    claims.claimDevice("HQ.B", &x);
    claims.claimDevice("HQ.B", &x); // already held: nothing sent
    claims.claimDevice("HQ.B", &y); // taken over: sent again, x not told
    claims.releaseDevices(&x);      // holds nothing any more
    // The third and the fourth line read the same, so the search starts at from + 3. From an
    // earlier place it would find the third and return before the fourth has come.
    ASSERT_TRUE(server.waitForLine("register|HQ.B|register", 3000,
                                   from + 3)); // the fourth line
    EXPECT_EQ(server.allLines().mid(from),
              QStringList({"register|HQ.A|register", "register|HQ.A|cancel",
                           "register|HQ.B|register", "register|HQ.B|register"}));

    // The owner is given the device's scans; a destroyed one is never called and its claim is
    // cancelled.
    server.sendLive("HQ.B", "", "1", ann, "card9");
    ASSERT_TRUE(QTest::qWaitFor([&] { return y.taken.size() == 1; }, 3000));
    {
        OwnerStandIn z;
        // z is destroyed at the end of this block without releasing anything, and its claim must
        // end with it.
        claims.claimDevice("HQ.A", &z);
    }
    ASSERT_TRUE(server.waitForLine("register|HQ.A|cancel", 3000, from + 4));
    EXPECT_EQ(claims.ownerOf("HQ.A"), nullptr);
    // With no owner left the scan is not taken, so a check-in would go on with it.
    EXPECT_FALSE(claims.dispatchScan("HQ.A", "1", ann, "card"));
    EXPECT_TRUE(x.taken.isEmpty());

    // A server that restarts is told again which devices are held.
    server.refuse();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return cTessory::shared().state(0) == LinkSocket::Closed; }, 3000));
    ASSERT_TRUE(server.listen());
    Clock::advance(10);
    // Counted after the restart, so that just what the new link brings is compared.
    const int before = int(server.allLines().size());
    back->timerreconnect_Timer();
    ASSERT_TRUE(server.waitForLine("register|HQ.B|register", 3000, before));
    // MAIN comes first, then the one device still held. HQ.A is not told again, as its claim ended
    // with z.
    EXPECT_EQ(server.allLines().mid(before), QStringList({"MAIN", "register|HQ.B|register"}));
}

TEST_F(CheckInWindowTest, AnOwnerInADialogGetsTheDevicesNextScansMeanwhile)
{
    OwnerStandIn owner;
    commports::shared().claimDevice("HQ.door", &owner);
    owner.whileTaking = [&] {
        // This runs for every scan the owner gets, also for those that arrive while the dialog is
        // open. Only the first one opens the dialog; the others return here and are merely listed.
        if (owner.taken.size() != 1)
            return;
        // The enrolment dialog: it waits for two more reads of the device.
        server.sendLive("HQ.door", "", "4", "", "second");
        server.sendLive("HQ.door", "", "4", "", "third");
        QEventLoop dialog;
        QTimer poll;
        // Looks every 5 ms whether both further reads have come. The owner's list is filled by the
        // event loop that this dialog runs, so the scans have to be dispatched while the first one
        // is still being handled.
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (owner.taken.size() >= 3)
                dialog.quit();
        });
        poll.start(5);
        // Ends the dialog after 3 seconds if the reads do not come, so that a failure shows as a
        // wrong list and not as a test that hangs.
        QTimer::singleShot(3000, &dialog, &QEventLoop::quit);
        dialog.exec();
        // Written after the loop has ended but before grabcomm() returns for the first scan. Its
        // place at the end of the list shows that the other two were delivered in between.
        owner.taken << "dialog closed";
    };
    server.sendLive("HQ.door", "", "4", "", "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.taken.contains("dialog closed"); }, 4000));
    EXPECT_EQ(owner.taken,
              QStringList({"HQ.door/first", "HQ.door/second", "HQ.door/third", "dialog closed"}));
}

// The enrolment dialog as a test answers it: it counts codes and closes after one read.
class EnrolmentStandIn : public ScanEnrolment
{
public:
    explicit EnrolmentStandIn(FakeScanServer& server) : m_server(server) {}
    // The device is claimed for `reads`, which notes what it is given, and not for the dialog
    // object.
    QObject* claimant() override { return &reads; }
    void addtovalues(const QString& code) override { values << code; }
    // Plays the time the dialog is open: the server sends one more read of the device, and the
    // wait lets it be delivered. If the device had not been handed to claimant(), the wait would
    // run out after 3 seconds with nothing taken.
    void exec() override
    {
        m_server.sendLive("HQ.door", "", "9", "", "again");
        static_cast<void>(QTest::qWaitFor([&] { return !reads.taken.isEmpty(); }, 3000));
    }
    OwnerStandIn reads;
    QStringList values;

private:
    FakeScanServer& m_server;
};

TEST_F(CheckInWindowTest, EnrolmentTakesTheDevicesReadsAndGivesTheDeviceBack)
{
    OwnerStandIn list;
    commports& claims = commports::shared();
    claims.acquireDevice(QStringLiteral("HQ.door"), &list);
    QStringList dialogValues, dialogReads;
    commports::setEnrolmentFactory([&](QObject* owner, const QString& code) {
        EXPECT_EQ(owner, &list);
        EXPECT_EQ(code, "first");
        auto dialog = std::make_unique<EnrolmentStandIn>(server);
        // Copied out during the read, because the dialog and its lists do not belong to the test
        // once it has been returned. The plain pointer stays good when the unique_ptr is moved to
        // the caller.
        dialog->reads.whileTaking = [&, d = dialog.get()] {
            dialogReads = d->reads.taken;
            dialogValues = d->values;
        };
        return dialog;
    });
    const int from = int(server.allLines().size());
    claims.enrolScan(&list, "first", "HQ.door");
    // The factory refers to variables of this test, so it is taken away as soon as the enrolment
    // is over.
    commports::setEnrolmentFactory({});
    EXPECT_EQ(dialogValues, QStringList({"first"})) << "the first code counts as a read";
    EXPECT_EQ(dialogReads, QStringList({"HQ.door/again"}));
    EXPECT_TRUE(list.taken.isEmpty());
    // The list owns the device again without having asked for it a second time, and the read made
    // during the enrolment did not reach it.
    EXPECT_EQ(claims.ownerOf("HQ.door"), &list);
    // The two lines expected read the same, so the search starts at the second.
    ASSERT_TRUE(server.waitForLine("register|HQ.door|register", 3000, from + 1));
    EXPECT_EQ(server.allLines().mid(from),
              QStringList({"register|HQ.door|register", "register|HQ.door|register"}));

    // An empty choice of device ends the list's claim.
    claims.acquireDevice(QVariant(), &list);
    ASSERT_TRUE(server.waitForLine("register|HQ.door|cancel", 3000, from + 2));
    EXPECT_EQ(claims.ownerOf("HQ.door"), nullptr);
}

TEST_F(CheckInWindowTest, ScansTheServerStoredAreRecordedOnTheirOwnDaySoonAfterStart)
{
    const QString monday = window(1, 1080, 15, 30);
    const double mondayEvening = Db::toSerial(QDate(2024, 11, 11), QTime(17, 50));
    server.storeScanLater(databasePath(), mondayEvening, "HQ.door", monday, "1", ann, "card", 0);
    // The server writes the row into the database file by itself, so the test waits until its own
    // connection sees it before it lets the window read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return db().scalarNative("SELECT count(*) FROM scanned").toInt() == 1; }, 3000));
    back->timerreconnect_Timer();
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), 0);
    // The day is the scan's own, Monday the 11th, and not the day of the replay. The time of 17:50
    // is dropped: the value is the whole number 45607.
    EXPECT_EQ(db().scalarNative("SELECT [when] FROM Attendance WHERE member = ? AND class = ?",
                                {ann, monday})
                  .toDouble(),
              Db::toSerial(QDate(2024, 11, 11)));
}

// Idle, the program reads the stored scans only when the school's file or its log changes: a
// scan a server stores then is recorded soon, and no tick runs meanwhile. The server is the
// sqlite3 shell with its connection open from before, so that its insert writes the log and
// nothing else.
TEST_F(CheckInWindowTest, AScanStoredWhileTheProgramIsIdleIsRecordedSoonWithoutATick)
{
    const QString monday = window(1, 1080, 15, 30);
    QProcess server;
    // The timeout makes the shell wait up to 10 seconds for a lock held by the program, where it
    // would otherwise report an error at once.
    server.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), databasePath()});
    // Lets the shell print a known word after the statement. As it works through its input in
    // order, reading that word means that the statement has been carried out.
    const auto says = [&](const QByteArray& sql, const QByteArray& answer) {
        server.write(sql + "\nSELECT '" + answer + "';\n");
        QByteArray heard;
        return QTest::qWaitFor(
            [&] {
                heard += server.readAllStandardOutput();
                return heard.contains(answer);
            },
            10000);
    };
    // The shell opens the file when it first needs it, so this read is what makes its connection
    // exist before the watch starts.
    ASSERT_TRUE(says("SELECT count(*) FROM scanned;", "open"));
    DatabaseFileWatch::start(db());
    back->timerreconnect_Timer();
    // The timer is at rest from here on, so what is recorded below cannot come from its regular
    // tick.
    EXPECT_FALSE(back->timerreconnect()->isActive()) << "nothing to read, no link down";

    const double mondayEvening = Db::toSerial(QDate(2024, 11, 11), QTime(17, 50));
    // Six decimals are asked for because QString::number() otherwise keeps six significant digits:
    // 45607.743056, which is 17:50, would shrink to 45607.7, which is 16:48.
    ASSERT_TRUE(says(QStringLiteral("INSERT INTO scanned (k, target, theType, s, HASH, stamp) "
                                    "VALUES ('HQ.door', '%1', '1', '%2', 'card', %3);")
                         .arg(monday, ann, QString::number(mondayEvening, 'f', 6))
                         .toUtf8(),
                     "stored"));
    // The limit is half the watch's interval, so a scan that waits a full interval to be noticed
    // fails the test.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return db().scalarNative("SELECT count(*) FROM Attendance WHERE member = ? AND "
                                     "class = ?",
                                     {ann, monday})
                       .toInt() == 1;
        },
        int(DatabaseFileWatch::Interval.count() / 2)));
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), 0);
    // The work done, the timer has to come to rest again and not go on ticking.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !back->timerreconnect()->isActive(); }, 5000));
    // The end of its input makes the shell quit, so that no process is left with the database
    // open.
    server.closeWriteChannel();
    server.waitForFinished(10000);
}

// A scan the server sends while the start's check of the whole file still reads is stored as it
// arrives: nothing waits for the check.
TEST_F(CheckInWindowTest, AScanDuringTheWholeFileCheckIsStoredAsItArrives)
{
    window(5, 1080, 15, 30);
    Clock::setFixed({Friday, QTime(17, 50)});
    std::promise<QString> decided;
    // A shared_future can be copied along with the lambda, and its get() may be called on the
    // const copy that the lambda holds.
    const std::shared_future<QString> told = decided.get_future().share();
    // The check blocks in get() until the promise is kept below, so it is certain to be running
    // while the scan arrives, however fast the machine is.
    WholeFileCheck::start(databasePath(), [told](Db::Connection&) { return told.get(); });
    server.sendLive("HQ.door", "", "1", ann, "card");
    settle();
    EXPECT_TRUE(WholeFileCheck::check()->isRunning());
    EXPECT_EQ(attendances(ann), 1);
    // Asked from outside the program's own connection, which does not see what is still
    // uncommitted there.
    EXPECT_EQ(
        outsideSql(databasePath(),
                   QStringLiteral("SELECT count(*) FROM Attendance WHERE member = '%1'").arg(ann)),
        QStringLiteral("1"))
        << "committed, not held";
    // Must come before waitUntilEnded(): the check is waiting for this value and would not end
    // without it.
    decided.set_value(QString());
    WholeFileCheck::check()->waitUntilEnded();
    WholeFileCheck::end();
}

// Scans the servers stored before the start, on a disk whose every flush is slow: each is
// handled in a turn of the event loop of its own, so that input that comes while one is being
// stored is served before the next. The first flush is held until an event has been posted.
TEST_F(CheckInWindowTest, StoredScansLetTheDesksInputThroughBetweenThem)
{
    const QString monday = window(1, 1080, 15, 30);
    const double mondayEvening = Db::toSerial(QDate(2024, 11, 11), QTime(17, 50));
    QStringList members{ann};
    for (const char* given : {"Bo", "Cy", "Di", "Ed"})
        members << member(QString::fromLatin1(given), QStringLiteral("Ito"));
    // Five scans with the same stamp, one for each member, so that the number of attendances tells
    // how many have been handled.
    for (const QString& m : members)
        storeScan(mondayEvening, "1", monday, m);
    const auto stored = [&] {
        return db().scalarNative("SELECT count(*) FROM Attendance").toInt();
    };

    QWidget desk;
    // -1 until the key arrives, which sets it apart from a key that arrives before any scan is
    // stored.
    int storedWhenTyped = -1;
    KeyWatch typed([&] { storedWhenTyped = stored(); });
    desk.installEventFilter(&typed);
    db().checkpointsApart(); // no flush of the rows stored above comes after this
    FlushCounter::hold();
    // The main thread is stuck in the held flush, so the key has to come from another one;
    // postEvent() may be called from any thread and takes over the event. letGo() is called even
    // if no flush was seen, since the main thread would otherwise stay blocked.
    std::thread typist([&] {
        if (FlushCounter::awaitHeld(1))
            QCoreApplication::postEvent(&desk, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                             Qt::NoModifier, QStringLiteral("a")));
        FlushCounter::letGo();
    });
    back->timerreconnect_Timer();
    // By now the key is waiting in the queue, or the typist has given up. The event loop that
    // delivers it runs in the wait below.
    typist.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == 5 && storedWhenTyped >= 0; }, 10000));
    // Exactly one: the first scan was finished, and the key was served before the second. Handling
    // all the scans in one turn would give 5.
    EXPECT_EQ(storedWhenTyped, 1) << "typed while the first scan was being stored";
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM scanned").toInt(), 0);
}

} // namespace
