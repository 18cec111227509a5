// On the large school (10,000 or 50,000 members, five years of attendance), with a scan device
// whose scan windows cover every class time: a member who pays by attendance (the class-fee
// package, taxed) read by card from a scan server on a loopback socket, until the attendance and
// its charges are committed and the member's row in the open member browser shows what the member
// now owes, drawn; and 500 timed reads sent at once, with the longest time the user interface
// could not answer meanwhile. What each call wrote is taken away again, untimed.
#include "bench/support/ClassFeeFamily.h"
#include "bench/support/ConnectedSchool.h"
#include "bench/support/PaintCounter.h"
#include "bench/support/SlicesIn.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "devices/cTessory.h"
#include "devices/ui/frmback.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr quint32 kSeed = 20241115;
const char* const Tables[] = {"Attendance", "[order]", "[order items]", "ledger",
                              "[days out of contract]"};

qint64 scalar(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

class ScanSchool
{
public:
    // The school of `members`; a school of another size goes first, as only one is the
    // session's at a time.
    static ScanSchool& instance(int members = 10000)
    {
        if (held() && held()->m_members != members)
            held().reset();
        if (!held())
            held().reset(new ScanSchool(members));
        return *held();
    }
    // Its windows go while the application still stands.
    static void drop() { held().reset(); }
    // The browser before the school it shows.
    ~ScanSchool() { browser.reset(); }

    // Sends the bytes from the server and runs events until `count` more scans are handled.
    void sendAndWait(const QByteArray& bytes, int count)
    {
        const int target = handled + count;
        peer->write(bytes);
        peer->flush();
        while (handled < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Takes away what the scans wrote.
    void undo()
    {
        for (int t = 0; t < int(std::size(Tables)); ++t)
            DBCalls::gConn().execNative(
                QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(QLatin1String(Tables[t])),
                {before[t]});
        Members::studentUpdater().add(member, false, false, {});
        Members::studentUpdater().doUpdates();
    }

    // What the browser's row of the member shows owing.
    QString shownBalance() const
    {
        const Grid& grid = browser->grid();
        for (int row = 0; row < grid.topRowCount(); ++row) {
            const int r = grid.topRow(row);
            if (grid.text(r, QStringLiteral("k")) == member)
                return grid.text(r, QStringLiteral("balance"));
        }
        return QString();
    }

    QString member;
    QStringList members; // for the timed reads
    QString classTime;
    QDateTime lesson;
    int handled = 0;
    QList<qint64> before;
    std::unique_ptr<frmStudents> browser;

private:
    static std::unique_ptr<ScanSchool>& held()
    {
        static std::unique_ptr<ScanSchool> school;
        return school;
    }

    explicit ScanSchool(int size)
        : m_members(size),
          school(LargeSchoolSize::forMembers(size), kSeed, [](const LargeSchoolKeys& keys) {
              DBCalls::setDB(keys.siteCode);
              Routines::setUser(keys.instructors.value(0));
              Financials::loadsysaccounts();
              Attendance::registerContractQueries();
              Attendance::registerFeeQueries();
          })
    {
        school.use();
        Db::Connection& db = DBCalls::gConn();
        server.listen(QHostAddress::LocalHost, 0);
        db.execNative(
            QStringLiteral("INSERT INTO inputdevices (db, k, name, enabled, tcpserver, "
                           "tcpport) VALUES (?, 'bench.door', 'Door', 1, '127.0.0.1', ?)"),
            {school.keys().siteCode, server.serverPort()});
        // Every class time's window opens an hour before its start and lasts two hours.
        db.execNative(QStringLiteral("INSERT INTO inputsforclasses (classk, inputk, [use], "
                                     "minutesbeforestart, minutes) SELECT k, 'bench.door', 1, 60, "
                                     "120 FROM ClassTimes WHERE deleted IS NULL"));
        member = school.keys().busiestMembers.value(0);
        classTime = school.keys().classTimes.value(0);
        ClassFeeFamily::give(school.keys(), member);
        auto ct = db.openRecordset(
            QStringLiteral("SELECT day, [start time] FROM ClassTimes WHERE k = ?"), {classTime});
        const int weekday = int(ct->longValue(QStringLiteral("day"))); // 0 = Sunday
        QDate day = school.keys().lastDay.addDays(1);
        while (day.dayOfWeek() % 7 != weekday)
            day = day.addDays(1);
        lesson =
            QDateTime(day, QTime(0, 0).addSecs(60 * ct->longValue(QStringLiteral("start time"))));
        Clock::setFixed(lesson);
        auto rs = db.openNative(
            QStringLiteral("SELECT k FROM Members WHERE active ORDER BY k LIMIT 500"));
        for (; !rs->eof(); rs->moveNext())
            members << rs->text(QStringLiteral("k"));

        back = std::make_unique<frmback>();
        // The front desk's member browser on the member's location.
        browser = std::make_unique<frmStudents>();
        browser->resize(900, 700);
        browser->show();
        browser->setdojang(
            db.scalarNative(QStringLiteral("SELECT dojang FROM Members WHERE k = ?"), {member})
                .toString());
        SlicesIn::untilFilled(browser.get());
        QCoreApplication::processEvents();
        cTessory::shared().connect2Tessory(); // the login's step
        while (!server.hasPendingConnections())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peer = server.nextPendingConnection();
        cTessory::setScanReceiver([this](const Scan& scan) {
            back->handlescan(scan);
            ++handled;
        });
        for (const char* table : Tables)
            before << scalar(
                QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(QLatin1String(table)));
    }

    int m_members;
    ConnectedSchool school;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    std::unique_ptr<frmback> back;
};

// The member browser hears of the member when the door's burst is over (three seconds after
// the last scan); that wait is the browser's choice, so it is left out: the broadcast starts
// as soon as the scan is handled.
void BM_LiveScanToAttendance(benchmark::State& state)
{
    ScanSchool& s = ScanSchool::instance(int(state.range(0)));
    const QByteArray line = QStringLiteral("1|bench.door||1|%1|card\r").arg(s.member).toLatin1();
    QWidget* viewport = s.browser->tlstMonth()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    qint64 recorded = 0, items = 0;
    bool shown = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QString balanceBefore = s.shownBalance();
        const int paintsBefore = counter.paints;
        state.ResumeTiming();
        s.sendAndWait(line, 1);
        Members::studentUpdater().doUpdates();
        QCoreApplication::processEvents();
        if (counter.paints == paintsBefore)
            viewport->repaint();
        state.PauseTiming();
        shown = shown && s.shownBalance() != balanceBefore;
        recorded = scalar(QStringLiteral("SELECT COUNT(*) FROM Attendance WHERE rowid > ?"),
                          {s.before[0]});
        items = scalar(QStringLiteral("SELECT COUNT(*) FROM [order items] WHERE rowid > ?"),
                       {s.before[2]});
        s.undo();
        state.ResumeTiming();
    }
    viewport->removeEventFilter(&counter);
    state.counters["order items"] = double(items);
    if (recorded != 1)
        state.SkipWithError("the scan did not record one attendance");
    else if (items < 1)
        state.SkipWithError("the scan billed no fee");
    else if (!shown)
        state.SkipWithError("the member browser did not show the member's new balance");
}
// The default half second is some ten scans a run, fifty in five runs: enough for a figure
// against 20 ms. Each scan is undone untimed, so a longer run mostly adds untimed work.
BENCHMARK(BM_LiveScanToAttendance)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FiveHundredTimedScansInOneRead(benchmark::State& state)
{
    ScanSchool& s = ScanSchool::instance();
    const double noon = Db::toSerial(s.lesson.date(), QTime(12, 0));
    QByteArray lines;
    for (const QString& m : s.members)
        lines += QStringLiteral("2|%1|bench.door|%2|1|%3|card\r")
                     .arg(QString::number(noon, 'f', 6), s.classTime, m)
                     .toLatin1();
    double longestStall = 0;
    qint64 recorded = 0;
    for (auto _ : state) {
        // A heartbeat of the event loop: the longest gap between its beats is how long the
        // user interface could not answer.
        QElapsedTimer clock;
        clock.start();
        qint64 lastBeat = 0, stall = 0;
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, now - lastBeat);
            lastBeat = now;
        });
        beat.start();
        s.sendAndWait(lines, int(s.members.size()));
        stall = std::max(stall, clock.nsecsElapsed() - lastBeat);
        state.PauseTiming();
        beat.stop();
        longestStall = std::max(longestStall, stall / 1e6);
        recorded = scalar(QStringLiteral("SELECT COUNT(*) FROM Attendance WHERE rowid > ?"),
                          {s.before[0]});
        s.undo();
        state.ResumeTiming();
    }
    if (recorded != s.members.size())
        state.SkipWithError("not every timed scan was recorded");
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["scans"] = double(s.members.size());
}
// One read of 500 scans a run (seconds each, with an untimed undo): five runs give the longest
// stall five times.
BENCHMARK(BM_FiveHundredTimedScansInOneRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, {}, [] { ScanSchool::drop(); });
}
