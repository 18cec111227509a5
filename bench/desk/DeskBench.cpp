// The desk as its staff meet it: the program itself on the X display this benchmark runs on (a
// window manager running there), on bench_growth's schools with the user's saved layout of the
// member browser on the largest location and the month window on its busiest class, every member
// of that location paying by attendance, and a scan device whose windows hold every minute of
// the day. Its event loop is pinged from outside every 2 ms, as a window manager pings it
// (`DeskPing`), while the mouse and keys are worked through xdotool: each figure is the longest
// a ping waited, the longest the desk could not answer a click. The display must be 1600 x 1000
// or larger, e.g.
//     Xvfb :77 -screen 0 1600x1000x24 & DISPLAY=:77 openbox &
//     DISPLAY=:77 build/bench/desk/bench_desk
#include "bench/desk/DeskPing.h"
#include "bench/opening/ProgramUnderTest.h"
#include "bench/support/ClassFeeFamily.h"
#include "bench/support/PageCache.h"
#include "bench/support/WindowBenchMain.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ProgramUnderTest;
using namespace std::chrono_literals;

constexpr char kFilled[] = "the saved windows are filled";
constexpr char kBrowserFilled[] = "the first member browser is filled";
constexpr char kDevice[] = "desk.door";

// Where the saved windows are and what is clicked in them, in each window's own pixels.
const QRect kBrowserPlace{0, 0, 780, 900};
const QRect kMonthPlace{790, 0, 800, 900};
constexpr int kFirstRowY = 87;
constexpr int kBrowserNameX = 200;
constexpr int kLocationComboX = 145;
constexpr int kLocationComboY = 38;
constexpr int kLessonX = 624; // the fifth lesson of the month window, as laid out

// Runs xdotool with `arguments`; false when it failed.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString windowId(std::uint32_t window)
{
    return QString::number(window);
}

bool clickIn(std::uint32_t window, int x, int y, int clicks = 1)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windowId(window),
                    QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
                    QStringLiteral("40"), QStringLiteral("1")});
}

// A click at a point of the screen.
bool clickAt(const QPoint& point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// A key pressed as typed, into the window that has the focus.
bool pressKey(const QString& key)
{
    return xdotool({QStringLiteral("key"), key});
}

bool keyIn(std::uint32_t window, const QString& key)
{
    return xdotool(
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(window)}) &&
           pressKey(key);
}

// Runs this program's events (the scan server's) for a while, asleep in between: on the two cores
// it shares with the program and the X server, a loop asking for events would take one of them.
void runEventsFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// A user of a school of `members` set up for the desk, made once per size and kept.
class DeskUser
{
public:
    static DeskUser& of(int members)
    {
        static std::map<int, std::unique_ptr<DeskUser>> users;
        auto& user = users[members];
        if (!user)
            user.reset(new DeskUser(members));
        return *user;
    }

    const ProgramUser user;
    QTcpServer scanServer;
    QStringList scanMembers; // active members of the location, read in turn
    QString location;        // the largest, the saved windows'
    QString monthClass;      // the month window's class

private:
    explicit DeskUser(int members) : user(OpeningSchools::chainSchool(members).file)
    {
        const LargeSchoolKeys& keys = OpeningSchools::chainSchool(members).keys;
        saveLayout(user, keys, kBrowserPlace, kMonthPlace);
        scanServer.listen(QHostAddress::LocalHost, 0);
        Db::Connection conn;
        conn.open(user.schoolFile(), false);
        location = Busiest::location(conn);
        monthClass = Busiest::classOf(conn, location, keys.arts.value(0));
        // Every art's ratings count the lessons from the first of this month on (the month the
        // month window shows), and a lesson is worth the first rung: a tick there moves a member
        // up a rung (the school's lessons end before), and a scan today as well.
        const QDate today = QDate::currentDate();
        conn.execNative(QStringLiteral("UPDATE art SET ratingdays = ?"),
                        {QDate(today.year(), today.month(), 1).daysTo(today)});
        conn.execNative(QStringLiteral("UPDATE ClassTimes SET points = (SELECT min(points) FROM "
                                       "ratings r WHERE r.artk = (SELECT art FROM Classes c "
                                       "WHERE c.k = ClassTimes.class) AND r.deleted IS NULL)"));
        ClassFeeFamily::giveLocation(conn, keys, location);
        conn.execNative(QStringLiteral("INSERT INTO inputdevices (db, k, name, enabled, "
                                       "tcpserver, tcpport) VALUES (?, ?, 'Door', 1, "
                                       "'127.0.0.1', ?)"),
                        {keys.siteCode, QString::fromLatin1(kDevice), scanServer.serverPort()});
        conn.execNative(QStringLiteral("INSERT INTO inputsforclasses (classk, inputk, [use], "
                                       "minutesbeforestart, minutes) SELECT k, ?, 1, 1440, 2880 "
                                       "FROM ClassTimes WHERE deleted IS NULL"),
                        {QString::fromLatin1(kDevice)});
        const auto rs = conn.openNative(
            QStringLiteral("SELECT k FROM Members WHERE active AND dojang = ? ORDER BY k LIMIT "
                           "200"),
            {location});
        for (; !rs->eof(); rs->moveNext())
            scanMembers << rs->text(QStringLiteral("k"));
    }
};

// Where a list of the program shows its columns and rows on the screen, as its view lays them
// out (told by DeskLook, loaded into the program).
struct LookedList
{
    struct Column
    {
        QString caption;
        int x = 0;
        int width = 0;
    };
    struct Row
    {
        int y = 0;
        int height = 0;
        QStringList texts;
        QList<int> checks; // Qt::CheckState, -1 for a cell without a box
    };
    QList<Column> columns;
    QList<Row> rows;

    // The first column whose caption starts with `caption`; -1 when none is shown.
    int column(const QString& caption) const
    {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).caption.startsWith(caption))
                return c;
        }
        return -1;
    }
    // The middle of the cell, on the screen.
    QPoint cell(int row, int column) const
    {
        return {columns.at(column).x + columns.at(column).width / 2,
                rows.at(row).y + rows.at(row).height / 2};
    }
};

// The list of the program's window whose title holds `title`, from a DeskLook line.
std::optional<LookedList> listIn(const QByteArray& look, const QString& title)
{
    const qsizetype json = look.indexOf('{');
    if (json < 0)
        return std::nullopt;
    const QJsonArray views =
        QJsonDocument::fromJson(look.mid(json)).object().value(QStringLiteral("views")).toArray();
    for (const QJsonValue& v : views) {
        const QJsonObject view = v.toObject();
        if (!view.value(QStringLiteral("title")).toString().contains(title))
            continue;
        LookedList list;
        for (const QJsonValue& c : view.value(QStringLiteral("columns")).toArray())
            list.columns << LookedList::Column{c[QStringLiteral("caption")].toString(),
                                               c[QStringLiteral("x")].toInt(),
                                               c[QStringLiteral("width")].toInt()};
        for (const QJsonValue& r : view.value(QStringLiteral("rows")).toArray()) {
            LookedList::Row row{
                r[QStringLiteral("y")].toInt(), r[QStringLiteral("height")].toInt(), {}, {}};
            for (const QJsonValue& cell : r[QStringLiteral("cells")].toArray()) {
                row.texts << cell[QStringLiteral("text")].toString();
                row.checks << cell[QStringLiteral("check")].toInt();
            }
            list.rows << row;
        }
        return list;
    }
    return std::nullopt;
}

// What the desk's school holds that a tick, an untick or a scan changes, read on a connection
// of the benchmark's own.
struct Stored
{
    qint64 monthLessons = 0; // attendances at the month window's class on `lesson`
    QString rungs;           // of `member`, in every art
    qint64 active = 0;       // active members of the location
    qint64 scannedToday = 0; // attendances today

    static Stored read(const DeskUser& desk, const QDate& lesson = {}, const QString& member = {})
    {
        Db::Connection conn;
        conn.openToLook(desk.user.schoolFile());
        Stored stored;
        stored.monthLessons =
            conn.scalarNative(QStringLiteral("SELECT count(*) FROM Attendance a JOIN ClassTimes "
                                             "ct ON ct.k = a.class WHERE ct.class = ? AND "
                                             "a.[when] = ?"),
                              {desk.monthClass, lesson})
                .toLongLong();
        stored.rungs = conn.scalarNative(QStringLiteral("SELECT group_concat(artk || ':' || "
                                                        "ifnull(ratingk, ''), ' ') FROM (SELECT "
                                                        "* FROM [student art] WHERE memberk = ? "
                                                        "ORDER BY artk)"),
                                         {member})
                           .toString();
        stored.active = conn.scalarNative(QStringLiteral("SELECT count(*) FROM Members WHERE "
                                                         "dojang = ? AND active <> 0"),
                                          {desk.location})
                            .toLongLong();
        stored.scannedToday =
            conn.scalarNative(QStringLiteral("SELECT count(*) FROM Attendance WHERE [when] = ?"),
                              {QDate::currentDate()})
                .toLongLong();
        return stored;
    }
};

// The program started on the desk user's school on this display, with its saved windows shown
// and filled and the tip of the day put away; its browser and month window found.
class Desk
{
public:
    // `flushMs`: every flush of the program's takes that much longer, as on a slow disk.
    // `flushLog`: a file that gets a line of the thread's id and name at each of the program's
    // flushes.
    // `look`: DeskLook loaded, so that look() tells where the lists are.
    Desk(DeskUser& desk, DeskPing& ping, int flushMs = 0, const QString& flushLog = {},
         bool look = false)
        : m_run(environmentAfterLinksGone(desk, flushMs, flushLog, look))
    {
        if (!m_run.waitFor(kFilled) || (look && !m_run.waitFor(kLookReady))) {
            m_error = m_run.failure(kFilled);
            return;
        }
        const auto browser = ping.findWindow(m_run.pid(), QStringLiteral("-Students"), 10s);
        const auto month = ping.findWindow(m_run.pid(), QStringLiteral(" ("), 10s);
        if (!browser || !month) {
            m_error = "the saved windows were not found on the display";
            return;
        }
        this->browser = *browser;
        this->month = *month;
        // The tip comes once the saved windows are filled.
        if (const auto tip = ping.findWindow(m_run.pid(), QStringLiteral("Tip of the Day"), 10s))
            keyIn(*tip, QStringLiteral("Escape"));
        // The program's link to the scan server, made when its session began.
        const auto until = Clock::now() + 10s;
        while (!desk.scanServer.hasPendingConnections() && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        scanPeer.reset(desk.scanServer.nextPendingConnection());
    }

    const std::string& error() const { return m_error; }
    qint64 pid() const { return m_run.pid(); }

    // The program's lists as they are on the screen now: DeskLook's next line.
    std::optional<QByteArray> look()
    {
        ++m_looks;
        if (::kill(pid_t(pid()), SIGUSR1) != 0)
            return std::nullopt;
        return m_run.waitForLine(QStringLiteral("desk look %1:").arg(m_looks).toLatin1());
    }

    std::uint32_t browser = 0;
    std::uint32_t month = 0;
    std::unique_ptr<QTcpSocket> scanPeer;

private:
    // The links of programs run before are dropped, so that the next one taken is this run's.
    static QProcessEnvironment environmentAfterLinksGone(DeskUser& desk, int flushMs,
                                                         const QString& flushLog, bool look)
    {
        QCoreApplication::processEvents();
        while (QTcpSocket* old = desk.scanServer.nextPendingConnection())
            delete old;
        QProcessEnvironment env = desk.user.environment(nullptr, true);
        QStringList preload;
        if (flushMs > 0 || !flushLog.isEmpty())
            preload << QStringLiteral(TALVORA_FLUSH_COUNTER);
        if (flushMs > 0)
            env.insert(QStringLiteral("TALVORA_FLUSH_DELAY_MS"), QString::number(flushMs));
        if (!flushLog.isEmpty())
            env.insert(QStringLiteral("TALVORA_FLUSH_LOG"), flushLog);
        if (look)
            preload << QStringLiteral(TALVORA_DESK_LOOK);
        if (!preload.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(' ')));
        return env;
    }

    static constexpr char kLookReady[] = "desk look: ready";

    ProgramRun m_run;
    std::string m_error;
    int m_looks = 0;
};

// The median and the longest of the iterations' times, as counters.
void medianAndLongest(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    state.counters["median_ms"] =
        times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    state.counters["longest_ms"] = times.back();
}

bool displayReady(benchmark::State& state, const DeskPing& ping)
{
    if (!ping.error().isEmpty()) {
        state.SkipWithError(ping.error().toStdString().c_str());
        return false;
    }
    return true;
}

// How long after the process started a window of the program first answered a ping: it had been
// mapped and the event loop had run past its first paint.
std::optional<double> firstAnswered(DeskPing& ping, const ProgramRun& run, std::uint32_t window)
{
    ping.start(window);
    const DeskPing::Stretch first = ping.stretch(10s);
    const double at = run.elapsedMs();
    ping.stop();
    if (first.unanswered)
        return std::nullopt;
    return at;
}

// The program started anew at each iteration on `env`, pinged from its first window on the
// display (the splash) and then from its browser until the log says `filled` and, when `tip`,
// until the Tip of the Day is on the display: the longest wait. Counters the times from the
// process started to the first window answering (as `first_window_ms`), to the first main window
// shown (as `shownCounter`), to `filled` and to the tip.
void timeStarts(benchmark::State& state, const QProcessEnvironment& env, const char* filled,
                const char* shownCounter, bool tip)
{
    DeskPing ping;
    if (!displayReady(state, ping))
        return;
    double firstMs = 0, shownMs = 0, filledMs = 0, tipMs = 0;
    double beforeBrowser = 0, fromBrowser = 0;
    std::vector<double> waits;
    {
        ProgramRun once(env); // settings and caches made
        if (!once.waitFor(filled)) {
            state.SkipWithError(once.failure(filled).c_str());
            return;
        }
    }
    for (auto _ : state) {
        ProgramRun run(env);
        const auto splash = ping.findWindow(run.pid(), QString(), 30s);
        const auto firstAt = splash ? firstAnswered(ping, run, *splash) : std::nullopt;
        if (!firstAt) {
            state.SkipWithError("the program showed no first window");
            break;
        }
        // From its first window until the browser is found, then from the browser.
        ping.start(*splash);
        const auto window = ping.findWindow(run.pid(), QStringLiteral("-Students"), 30s);
        const DeskPing::Stretch before = ping.stretch(2s);
        if (!window) {
            state.SkipWithError(run.failure(kShown).c_str());
            break;
        }
        ping.start(*window);
        const auto shown = run.waitFor(kShown);
        const auto filledLine = run.waitFor(filled);
        std::optional<std::uint32_t> tipWindow;
        if (tip)
            tipWindow = ping.findWindow(run.pid(), QStringLiteral("Tip of the Day"), 20s);
        const double tipAt = run.elapsedMs();
        const DeskPing::Stretch stretch = ping.stretch();
        ping.stop();
        if (!shown || !filledLine || (tip && !tipWindow) || stretch.unanswered) {
            state.SkipWithError(stretch.unanswered  ? "the browser stopped answering"
                                : tip && !tipWindow ? "no Tip of the Day"
                                                    : run.failure(filled).c_str());
            break;
        }
        // Pings of a splash that went meanwhile are not the desk's waits.
        const double wait =
            std::max(before.unanswered ? 0.0 : before.longestWaitMs, stretch.longestWaitMs);
        state.SetIterationTime(wait / 1000.0);
        waits.push_back(wait);
        beforeBrowser = std::max(beforeBrowser, before.unanswered ? 0.0 : before.longestWaitMs);
        fromBrowser = std::max(fromBrowser, stretch.longestWaitMs);
        firstMs += *firstAt;
        shownMs += *shown;
        filledMs += *filledLine;
        tipMs += tipAt;
    }
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["first_window_ms"] = average(firstMs);
    state.counters[shownCounter] = average(shownMs);
    state.counters["filled_ms"] = average(filledMs);
    if (tip)
        state.counters["tip_ms"] = average(tipMs);
    // Where the longest waits fell: before the browser was on the display, or after.
    state.counters["before_browser_longest_ms"] = beforeBrowser;
    state.counters["from_browser_longest_ms"] = fromBrowser;
    medianAndLongest(state, waits);
}

// The start with the saved layout and the Tip of the Day on: from the process's first window
// until both saved windows are filled and the tip is shown.
void BM_DeskStartWithSavedLayout(benchmark::State& state)
{
    timeStarts(state, DeskUser::of(int(state.range(0))).user.environment(nullptr, true), kFilled,
               "shown_ms", true);
}
BENCHMARK(BM_DeskStartWithSavedLayout)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The default start, on a user with no saved layout (the member browser on the first location):
// from the browser on the display until its last slice is in.
void BM_DeskDefaultStart(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<ProgramUser>> users;
    auto& user = users[int(state.range(0))];
    if (!user)
        user = std::make_unique<ProgramUser>(OpeningSchools::chainSchool(int(state.range(0))).file);
    timeStarts(state, user->environment(nullptr, true), kBrowserFilled, "shown_ms", false);
}
BENCHMARK(BM_DeskDefaultStart)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Pings `window` while `act` is done and for `settle` after it (room for the work that follows a
// click: the member broadcast after a burst of scans waits three seconds); none when the action
// could not be made.
template <typename Act>
std::optional<DeskPing::Stretch> pingedWhile(DeskPing& ping, std::uint32_t window,
                                             std::chrono::milliseconds settle, Act&& act)
{
    ping.start(window);
    const bool made = act();
    runEventsFor(settle);
    const DeskPing::Stretch stretch = ping.stretch();
    ping.stop();
    if (!made)
        return std::nullopt;
    return stretch;
}

// The program started for the desk, then each iteration one action, timed by the stretch the
// action gives back (its longest wait, unless it sets a time of its own).
template <typename Action>
void timeActions(benchmark::State& state, Action&& action, int flushMs = 0)
{
    DeskPing ping;
    if (!displayReady(state, ping))
        return;
    DeskUser& desk = DeskUser::of(int(state.range(0)));
    Desk program(desk, ping, flushMs);
    if (!program.error().empty()) {
        state.SkipWithError(program.error().c_str());
        return;
    }
    std::vector<double> waits;
    int turn = 0;
    for (auto _ : state) {
        const std::optional<DeskPing::Stretch> stretch = action(desk, program, ping, turn++);
        if (!stretch || stretch->unanswered) {
            state.SkipWithError(stretch ? "the program stopped answering"
                                        : "the action could not be made (xdotool, a window or "
                                          "the scan server)");
            break;
        }
        waits.push_back(stretch->longestWaitMs);
        state.SetIterationTime(stretch->longestWaitMs / 1000.0);
    }
    medianAndLongest(state, waits);
}

// A tick at a lesson of the first member the month window lists, taken back untimed.
void BM_DeskTick(benchmark::State& state)
{
    timeActions(state, [](DeskUser&, Desk& desk, DeskPing& ping, int) {
        const auto tick = pingedWhile(ping, desk.month, 1500ms,
                                      [&] { return clickIn(desk.month, kLessonX, kFirstRowY); });
        const auto untick = pingedWhile(ping, desk.month, 1500ms,
                                        [&] { return clickIn(desk.month, kLessonX, kFirstRowY); });
        return untick ? tick : std::nullopt;
    });
}

// A card read of another member of the location each time, checked in at the day's lesson with
// its charges, until the browser has shown the member's row again.
void BM_DeskScan(benchmark::State& state)
{
    timeActions(state, [](DeskUser& user, Desk& desk, DeskPing& ping, int turn) {
        return pingedWhile(ping, desk.browser, 4000ms, [&] {
            if (!desk.scanPeer || turn >= user.scanMembers.size())
                return false;
            desk.scanPeer->write(QStringLiteral("1|%1||1|%2|card\r")
                                     .arg(QString::fromLatin1(kDevice), user.scanMembers[turn])
                                     .toLatin1());
            return desk.scanPeer->flush();
        });
    });
}

// The flushes of one save by thread, read from the flush log's lines since `from`: on the windows'
// thread (the process's first), the commit's, the log copy's, and any other.
struct SaveFlushes
{
    int windows = 0;
    int commit = 0;
    int copy = 0;
    int other = 0;
};

SaveFlushes flushesSince(const QString& log, qint64 pid, qint64& from)
{
    SaveFlushes flushes;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return flushes;
    file.seek(from);
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype space = line.indexOf(' ');
        const QByteArray name = space < 0 ? QByteArray() : line.mid(space + 1);
        if (line.left(space).toLongLong() == pid)
            ++flushes.windows;
        else if (name == "commit")
            ++flushes.commit;
        else if (name == "log copy")
            ++flushes.copy;
        else
            ++flushes.other;
    }
    from = file.pos();
    return flushes;
}

// The start's saves (the day's run) and the tip put away, written to the settings file, end
// first: until no flush came for three seconds.
void waitForQuietDisk(const QString& log)
{
    for (int quiet = 0, waited = 0; quiet < 3 && waited < 120; ++waited) {
        const qint64 before = QFileInfo(log).size();
        runEventsFor(1000ms);
        quiet = QFileInfo(log).size() == before ? quiet + 1 : 0;
    }
}

// A box of one of the program's lists clicked, and what the click is to store.
struct BoxClick
{
    const char* what;
    QPoint at;
    qint64 Stored::*count; // changed by the click
    int change;
    QString member; // of the row clicked
};

// The key of the member of the list's row, found by the number it shows among the location's
// active members; empty when it names none or several.
QString memberOfRow(const DeskUser& user, const LookedList& list, int row)
{
    const int number = list.column(QStringLiteral("Member"));
    if (number < 0 || row >= list.rows.size())
        return {};
    Db::Connection conn;
    conn.openToLook(user.user.schoolFile());
    const auto rs = conn.openNative(
        QStringLiteral("SELECT k FROM Members WHERE dojang = ? AND [Membership Number] = ? AND "
                       "active <> 0"),
        {user.location, list.rows.at(row).texts.value(number)});
    QStringList keys;
    for (; !rs->eof(); rs->moveNext())
        keys << rs->text(QStringLiteral("k"));
    return keys.size() == 1 ? keys.front() : QString();
}

// The clicks at a lesson of the month window: a tick and its untick of each of the first
// `members` members its list shows without one there, at its first lesson of this month on the
// screen (a tick there moves the member's rung, see DeskUser). Empty when the list or the
// lesson is not on the screen.
struct RungTicks
{
    QDate lesson;
    QList<BoxClick> clicks;
};
RungTicks rungTicks(const DeskUser& user, const QByteArray& look, int members)
{
    RungTicks ticks;
    const std::optional<LookedList> month = listIn(look, QStringLiteral(" ("));
    if (!month)
        return ticks;
    const QDate today = QDate::currentDate();
    int lesson = -1;
    for (int c = 0; c < month->columns.size() && lesson < 0; ++c) {
        bool day = false;
        const int number = month->columns.at(c).caption.section(QLatin1Char(' '), 0, 0).toInt(&day);
        if (day) {
            lesson = c;
            ticks.lesson = QDate(today.year(), today.month(), number);
        }
    }
    for (int row = 0; lesson >= 0 && row < month->rows.size() && ticks.clicks.size() < 2 * members;
         ++row) {
        const QString member = memberOfRow(user, *month, row);
        if (month->rows.at(row).checks.value(lesson) != Qt::Unchecked || member.isEmpty())
            continue;
        const QPoint box = month->cell(row, lesson);
        ticks.clicks << BoxClick{"a month tick", box, &Stored::monthLessons, 1, member}
                     << BoxClick{"a month untick", box, &Stored::monthLessons, -1, member};
    }
    return ticks;
}

// The ticks of members whose rung moves at the month window's lesson (five members, each taken
// back), a tick in the Active box of the browser's first row, and a door scan of
// another member of the location, in a program started anew at each iteration, so that the first
// is the session's first tick; each box found where the program's list shows it on the screen
// (DeskLook). Each save's flushes by thread, from the flush counter preloaded with its log.
// Counters: the most any save of a kind waited for on the commit's thread (`month_commit`,
// `browser_commit`, `scan_commit`), the session's first tick's (`first_commit`), the most on the
// windows' thread (`windows`), on the log copy's (`copy`), and elsewhere (`other`); the commit
// thread's flushes during the start, the day's run's saves (`start_commit`), waited for first;
// and how many month ticks and unticks moved the member's rung (`rung_moves`, of `month_ticks`),
// and how many scans did (`scan_rung_moves`).
// A click that stores nothing fails the benchmark.
void BM_DeskTickFlushes(benchmark::State& state)
{
    constexpr int kMembersTicked = 5;
    DeskPing ping;
    if (!displayReady(state, ping))
        return;
    DeskUser& user = DeskUser::of(int(state.range(0)));
    const QString log = QDir::temp().filePath(
        QStringLiteral("talvora-flushes-%1.log").arg(QCoreApplication::applicationPid()));
    SaveFlushes most;
    int monthCommit = 0, browserCommit = 0, scanCommit = 0, firstCommit = 0, startCommit = 0;
    int rungMoves = 0, monthTicks = 0, scanRungMoves = 0, iteration = 0;
    QString deactivated; // by the browser's tick
    const auto fail = [&](const std::string& why) {
        state.SkipWithError(why.c_str());
        std::fprintf(stderr, "BM_DeskTickFlushes: %s\n", why.c_str());
        return false;
    };
    const auto run = [&] {
        QFile::remove(log);
        Desk program(user, ping, 0, log, true);
        if (!program.error().empty())
            return fail(program.error());
        waitForQuietDisk(log);
        qint64 from = 0;
        startCommit = std::max(startCommit, flushesSince(log, program.pid(), from).commit);
        const std::optional<QByteArray> look = program.look();
        const std::optional<LookedList> browser =
            look ? listIn(*look, QStringLiteral("-Students")) : std::nullopt;
        const int active = browser ? browser->column(QStringLiteral("Active")) : -1;
        const RungTicks month = look ? rungTicks(user, *look, kMembersTicked) : RungTicks();
        QList<BoxClick> clicks = month.clicks;
        if (clicks.size() < 2 * kMembersTicked || active < 0 || browser->rows.isEmpty())
            return fail("the month window's lessons or the browser's Active box are not on the "
                        "screen");
        // The browser lists active members only: its first member, made inactive, leaves it, and
        // is made active again once the program has ended.
        deactivated = memberOfRow(user, *browser, 0);
        if (deactivated.isEmpty() || browser->rows.front().checks.value(active) != Qt::Checked)
            return fail("the browser's first member is not known or not active");
        clicks << BoxClick{"a browser tick", browser->cell(0, active), &Stored::active, -1,
                           deactivated};
        bool first = true;
        for (const BoxClick& click : clicks) {
            const Stored before = Stored::read(user, month.lesson, click.member);
            if (!clickAt(click.at))
                return fail("xdotool could not click");
            runEventsFor(1500ms);
            const Stored after = Stored::read(user, month.lesson, click.member);
            if (after.*click.count - before.*click.count != click.change)
                return fail(std::string(click.what) + " stored nothing");
            const bool inMonth = click.count == &Stored::monthLessons;
            monthTicks += inMonth ? 1 : 0;
            rungMoves += inMonth && after.rungs != before.rungs ? 1 : 0;
            const SaveFlushes save = flushesSince(log, program.pid(), from);
            if (std::exchange(first, false))
                firstCommit = std::max(firstCommit, save.commit);
            int& commit = inMonth ? monthCommit : browserCommit;
            commit = std::max(commit, save.commit);
            most.windows = std::max(most.windows, save.windows);
            most.copy = std::max(most.copy, save.copy);
            most.other = std::max(most.other, save.other);
        }
        // A member of the location at the door, a member each iteration.
        const QString member = user.scanMembers.value(user.scanMembers.size() - 1 - iteration);
        const Stored before = Stored::read(user, {}, member);
        if (!program.scanPeer || member.isEmpty())
            return fail("no link to the scan server");
        program.scanPeer->write(QStringLiteral("1|%1||1|%2|card\r")
                                    .arg(QString::fromLatin1(kDevice), member)
                                    .toLatin1());
        program.scanPeer->flush();
        // A scan waits for the start's check of the whole file (a minute on the largest).
        Stored after = before;
        for (int waited = 0; after.scannedToday == before.scannedToday && waited < 120; ++waited) {
            runEventsFor(500ms);
            after = Stored::read(user, {}, member);
        }
        runEventsFor(1500ms);
        if (after.scannedToday != before.scannedToday + 1)
            return fail("a scan stored nothing");
        scanRungMoves += after.rungs != before.rungs ? 1 : 0;
        const SaveFlushes save = flushesSince(log, program.pid(), from);
        scanCommit = std::max(scanCommit, save.commit);
        most.windows = std::max(most.windows, save.windows);
        most.other = std::max(most.other, save.other);
        return true;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const bool done = run();
        ++iteration;
        if (!deactivated.isEmpty()) {
            Db::Connection conn;
            conn.open(user.user.schoolFile(), false);
            conn.execNative(QStringLiteral("UPDATE Members SET active = 1 WHERE k = ?"),
                            {std::exchange(deactivated, QString())});
        }
        if (!done)
            break; // skipped with the error
        state.ResumeTiming();
    }
    QFile::remove(log);
    state.counters["month_commit"] = monthCommit;
    state.counters["browser_commit"] = browserCommit;
    state.counters["scan_commit"] = scanCommit;
    state.counters["first_commit"] = firstCommit;
    state.counters["start_commit"] = startCommit;
    state.counters["windows"] = most.windows;
    state.counters["copy"] = most.copy;
    state.counters["other"] = most.other;
    state.counters["rung_moves"] = rungMoves;
    state.counters["month_ticks"] = monthTicks;
    state.counters["scan_rung_moves"] = scanRungMoves;
}

// Ten ticks at the month window's lesson, each of another member whose rung it moves, on a disk
// whose every flush takes 300 ms longer: the desk is blocked while a save waits for the disk
// (busy pointer shown), for as many flushes as the save waits for. Timed: the longest wait of a
// ping during the tick; each tick is taken back untimed. Counters `commit_flushes`, the most
// flushes a tick waited for on the commit's thread, `windows_flushes`, the most on the windows'
// thread, `rung_moves`, and `flush_ms`. A tick that
// stores nothing fails the benchmark.
void BM_DeskTickOnASlowDisk(benchmark::State& state)
{
    constexpr int kFlushMs = 300;
    constexpr int kTicks = 10;
    DeskPing ping;
    if (!displayReady(state, ping))
        return;
    DeskUser& user = DeskUser::of(int(state.range(0)));
    const QString log = QDir::temp().filePath(
        QStringLiteral("talvora-slow-flushes-%1.log").arg(QCoreApplication::applicationPid()));
    {
        // The day's run (the start's saves over every member) done at the disk's own speed: it
        // would take minutes on this one, and is not a tick's.
        QFile::remove(log);
        Desk first(user, ping, 0, log);
        waitForQuietDisk(log);
    }
    QFile::remove(log);
    Desk program(user, ping, kFlushMs, log, true);
    if (!program.error().empty()) {
        state.SkipWithError(program.error().c_str());
        return;
    }
    waitForQuietDisk(log);
    const std::optional<QByteArray> look = program.look();
    const RungTicks month = look ? rungTicks(user, *look, kTicks) : RungTicks();
    const QList<BoxClick>& clicks = month.clicks;
    if (clicks.size() < 2 * kTicks) {
        state.SkipWithError("the month window's lesson is not on the screen");
        return;
    }
    qint64 from = QFileInfo(log).size();
    std::vector<double> waits;
    int turn = 0, mostFlushes = 0, windowsFlushes = 0, rungMoves = 0;
    for (auto _ : state) {
        const BoxClick& tick = clicks.at(2 * (turn % kTicks));
        const BoxClick& untick = clicks.at(2 * (turn % kTicks) + 1);
        ++turn;
        const Stored before = Stored::read(user, month.lesson, tick.member);
        const auto stretch =
            pingedWhile(ping, program.month, 1500ms, [&] { return clickAt(tick.at); });
        const Stored after = Stored::read(user, month.lesson, tick.member);
        const SaveFlushes flushes = flushesSince(log, program.pid(), from);
        mostFlushes = std::max(mostFlushes, flushes.commit);
        windowsFlushes = std::max(windowsFlushes, flushes.windows);
        if (!stretch || stretch->unanswered) {
            state.SkipWithError("the program stopped answering");
            break;
        }
        if (after.monthLessons != before.monthLessons + 1) {
            state.SkipWithError("a month tick stored nothing");
            break;
        }
        rungMoves += after.rungs != before.rungs ? 1 : 0;
        waits.push_back(stretch->longestWaitMs);
        state.SetIterationTime(stretch->longestWaitMs / 1000.0);
        state.PauseTiming();
        clickAt(untick.at);
        runEventsFor(2000ms);
        flushesSince(log, program.pid(), from);
        state.ResumeTiming();
    }
    QFile::remove(log);
    medianAndLongest(state, waits);
    state.counters["commit_flushes"] = mostFlushes;
    state.counters["windows_flushes"] = windowsFlushes;
    state.counters["rung_moves"] = rungMoves;
    state.counters["flush_ms"] = kFlushMs;
}

// A member window opened by a double-click on the browser's first row: timed from the double-click
// made until the window first answers a ping (shown, and the event loop past its first paint);
// counters the longest wait meanwhile, and of the time the part until the window was mapped. The
// window is closed untimed.
void BM_DeskOpenMemberWindow(benchmark::State& state)
{
    double longest = 0, mappedMs = 0;
    timeActions(state, [&](DeskUser&, Desk& desk, DeskPing& ping, int) {
        std::optional<std::uint32_t> opened;
        Clock::time_point clicked;
        auto stretch = pingedWhile(ping, desk.browser, 0ms, [&] {
            if (!clickIn(desk.browser, kBrowserNameX, kFirstRowY, 2))
                return false;
            clicked = Clock::now();
            opened = ping.findWindow(desk.pid(), QString(), 10s, {desk.browser, desk.month});
            mappedMs += millisecondsBetween(clicked, Clock::now());
            return opened.has_value();
        });
        std::optional<DeskPing::Stretch> painted;
        if (opened) {
            ping.start(*opened);
            painted = ping.stretch(10s);
            ping.stop();
        }
        const double paintedMs = millisecondsBetween(clicked, Clock::now());
        if (opened)
            ping.askToClose(*opened);
        runEventsFor(1000ms);
        if (!painted || painted->unanswered)
            return std::optional<DeskPing::Stretch>();
        if (stretch) {
            longest = std::max(longest, stretch->longestWaitMs);
            stretch->longestWaitMs = paintedMs;
        }
        return stretch;
    });
    state.counters["longest_wait_ms"] = longest;
    state.counters["mapped_ms"] = benchmark::Counter(mappedMs, benchmark::Counter::kAvgIterations);
}

// The month window opened from the browser on the largest location (its Attendance... key, F3),
// until its month is read, a slice at a time: the longest wait. The window is closed untimed.
void BM_DeskOpenMonthFromBrowser(benchmark::State& state)
{
    const auto settle = state.range(0) >= 50000 ? 10000ms : 4000ms;
    timeActions(state, [settle](DeskUser&, Desk& desk, DeskPing& ping, int) {
        std::optional<std::uint32_t> opened;
        auto stretch = pingedWhile(ping, desk.browser, settle, [&] {
            if (!keyIn(desk.browser, QStringLiteral("F3")))
                return false;
            opened =
                ping.findWindow(desk.pid(), QStringLiteral(" ("), 10s, {desk.browser, desk.month});
            return opened.has_value();
        });
        if (opened)
            ping.askToClose(*opened);
        runEventsFor(1500ms);
        return stretch;
    });
}

// A cold start on the school of 10,000 members without a saved layout, the school's file dropped
// from the page cache first: from the process started until its first window (the splash) answers,
// and (counter `browser_ms`) until the member browser does.
void BM_DeskColdStartFirstWindow(benchmark::State& state)
{
    DeskPing ping;
    if (!displayReady(state, ping))
        return;
    ProgramUser user(OpeningSchools::chainSchool(int(state.range(0))).file);
    const QProcessEnvironment env = user.environment(nullptr, true);
    {
        ProgramRun once(env); // settings and caches made
        if (!once.waitFor(kBrowserFilled)) {
            state.SkipWithError(once.failure(kBrowserFilled).c_str());
            return;
        }
    }
    double browserMs = 0;
    std::vector<double> firsts;
    for (auto _ : state) {
        if (!PageCache::drop(user.schoolFile())) {
            state.SkipWithError("the school's file could not be dropped from the page cache");
            break;
        }
        ProgramRun run(env);
        const auto splash = ping.findWindow(run.pid(), QString(), 30s);
        const auto first = splash ? firstAnswered(ping, run, *splash) : std::nullopt;
        const auto browser = ping.findWindow(run.pid(), QStringLiteral("-Students"), 30s);
        const auto browserAt = browser ? firstAnswered(ping, run, *browser) : std::nullopt;
        if (!first || !browserAt) {
            state.SkipWithError(run.failure(kShown).c_str());
            break;
        }
        state.SetIterationTime(*first / 1000.0);
        firsts.push_back(*first);
        browserMs += *browserAt;
        run.waitFor(kBrowserFilled);
    }
    state.counters["browser_ms"] =
        benchmark::Counter(browserMs, benchmark::Counter::kAvgIterations);
    medianAndLongest(state, firsts);
}

// The location before the largest chosen in `window`'s location box and left to settle, untimed;
// then the largest chosen again with its key, pinged until `settle` after it.
std::optional<DeskPing::Stretch> largestChosenAgain(DeskPing& ping, std::uint32_t window,
                                                    std::chrono::milliseconds settle)
{
    if (!clickIn(window, kLocationComboX, kLocationComboY) || !pressKey(QStringLiteral("Escape")) ||
        !pressKey(QStringLiteral("Up")))
        return std::nullopt;
    runEventsFor(settle);
    return pingedWhile(ping, window, settle, [&] { return pressKey(QStringLiteral("Down")); });
}

// The browser refilled on the largest location, chosen again in its location box from the
// location before it (chosen untimed).
void BM_DeskRefillBrowser(benchmark::State& state)
{
    timeActions(state, [](DeskUser&, Desk& desk, DeskPing& ping, int) {
        return largestChosenAgain(ping, desk.browser, 1500ms);
    });
}

// The month window (the saved layout's) on the location before the largest, chosen untimed, then
// the largest chosen again in its location box, until its month is read a slice at a time: the
// longest wait.
void BM_DeskChooseLocationInMonth(benchmark::State& state)
{
    const auto settle = state.range(0) >= 50000 ? 10000ms : 4000ms;
    timeActions(state, [settle](DeskUser&, Desk& desk, DeskPing& ping, int) {
        return largestChosenAgain(ping, desk.month, settle);
    });
}

BENCHMARK(BM_DeskTick)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskTickOnASlowDisk)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskTickFlushes)->Arg(10000)->Arg(50000)->Iterations(5);
BENCHMARK(BM_DeskScan)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskOpenMemberWindow)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskOpenMonthFromBrowser)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskChooseLocationInMonth)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskColdStartFirstWindow)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskRefillBrowser)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
