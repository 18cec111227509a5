// The program itself started as its user starts it, on the school of 10,000 members (and with a
// saved layout of the largest location's browser and the month window at 10,000 and 50,000): a
// process of its own on the offscreen platform, with its own home, settings, data and runtime
// folders, so that the figure includes what the in-process start-up benchmark leaves out (loading
// the program and Qt's plugins and fonts, the single-instance lock, the settings, main()). Timed
// from the process started to the member browser drawn, which the start-up's log line "the first
// main window is shown" tells once QT_LOGGING_RULES turns it on; and, driven through File > Exit by
// the tests' menu driver, from the item chosen to the process ended. Target: the browser in 1 s.
#include "bench/opening/OpeningSchools.h"
#include "bench/support/Busiest.h"
#include "lists/ui/SavedWindows.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kShown[] = "the first main window is shown";
constexpr char kSavedShown[] = "a saved window is shown";
constexpr char kOpens[] = "opens the database";
constexpr char kChosen[] = "menu driver: choosing the item";
constexpr char kAsked[] = "menu driver: answering Yes";
constexpr int kWaitMs = 60000;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A user of its own: home, settings, data, cache and runtime folders, with the school where the
// program looks for it when nothing says otherwise.
class ProgramUser
{
public:
    explicit ProgramUser(int members) : ProgramUser(OpeningSchools::school(members)) {}
    explicit ProgramUser(const QString& source)
    {
        for (const char* name : {"home", "config", "data", "cache", "run"})
            QDir().mkpath(folder(name));
        QFile::setPermissions(folder("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(folder("data") + QStringLiteral("/Corvessa/Talvora"));
        OpeningSchools::placeForStart(source, schoolFile());
    }

    QString schoolFile() const
    {
        return folder("data") + QStringLiteral("/Corvessa/Talvora/data.kvd");
    }

    QProcessEnvironment environment(const char* preload = nullptr) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This program's own home folder is not the user's.
        env.remove(QStringLiteral("TALVORA_HOME"));
        env.remove(QStringLiteral("LD_PRELOAD"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("talvora.startup.shown.info=true"));
        env.insert(QStringLiteral("HOME"), folder("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("run"));
        if (preload) {
            env.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(preload));
            env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("E&xit"));
        }
        return env;
    }

private:
    QString folder(const char* name) const { return m_root.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_root;
};

// One run of the program, its standard error read line by line as it comes, each line stamped
// with the time it arrived. Whichever way a benchmark leaves it, the process ends with it.
class ProgramRun
{
public:
    explicit ProgramRun(const QProcessEnvironment& env)
    {
        m_process.setProgram(QStringLiteral(TALVORA_EXE));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
        // Should this program itself be killed, the copy goes with it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_started = Clock::now();
        m_process.start();
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Milliseconds from the start to the first line holding `text`; none when the program ended
    // or a minute passed without it.
    std::optional<double> waitFor(const char* text)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        for (;;) {
            if (auto at = seen(text))
                return millisecondsBetween(m_started, *at);
            const int left = int(millisecondsBetween(Clock::now(), deadline));
            if (left <= 0)
                return std::nullopt;
            if (!m_process.waitForReadyRead(left)) {
                take(); // what an ended program wrote last
                if (auto at = seen(text))
                    return millisecondsBetween(m_started, *at);
                return std::nullopt;
            }
            take();
        }
    }

    // Milliseconds from the start to the program ended by itself with success; none otherwise.
    std::optional<double> waitForSuccess()
    {
        if (!m_process.waitForFinished(kWaitMs))
            return std::nullopt;
        const auto ended = Clock::now();
        take();
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            return std::nullopt;
        return millisecondsBetween(m_started, ended);
    }

    // Why a wait failed, for the benchmark's error: the end of what the program wrote.
    std::string failure(const char* waitedFor)
    {
        take();
        QByteArray said;
        for (const Line& line : m_lines)
            said += line.text + '\n';
        return std::string("no \"") + waitedFor +
               "\" from the program; its last words: " + said.right(600).toStdString();
    }

private:
    struct Line
    {
        QByteArray text;
        Clock::time_point at;
    };

    void take()
    {
        m_pending += m_process.readAllStandardError();
        const auto now = Clock::now();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_lines.push_back({m_pending.left(end), now});
            m_pending.remove(0, end + 1);
        }
    }

    std::optional<Clock::time_point> seen(const char* text) const
    {
        for (const Line& line : m_lines) {
            if (line.text.contains(text))
                return line.at;
        }
        return std::nullopt;
    }

    QProcess m_process;
    Clock::time_point m_started;
    QByteArray m_pending;
    std::vector<Line> m_lines;
};

// A user's first start pays for what stays made (the settings, the caches): left out of the
// time, but shown as a counter. None, with the benchmark skipped, when no window came.
std::optional<double> firstStart(benchmark::State& state, const QProcessEnvironment& env)
{
    ProgramRun first(env);
    const auto shown = first.waitFor(kShown);
    if (!shown)
        state.SkipWithError(first.failure(kShown).c_str());
    return shown;
}

// Each iteration a start timed to the first main window shown, with the time of an earlier line
// of the start averaged into `counter`; a start without `earlier` fails the run when it is
// `required`, else counts 0.
void timeStarts(benchmark::State& state, const QProcessEnvironment& env, const char* earlier,
                const char* counter, bool required)
{
    const auto firstMs = firstStart(state, env);
    if (!firstMs)
        return;
    double earlierMs = 0;
    for (auto _ : state) {
        ProgramRun run(env);
        const auto shown = run.waitFor(kShown);
        const auto before = shown ? run.waitFor(earlier) : std::nullopt;
        if (!shown || (required && !before)) {
            state.SkipWithError(run.failure(shown ? earlier : kShown).c_str());
            break;
        }
        state.SetIterationTime(*shown / 1000.0);
        earlierMs += before.value_or(0);
    }
    state.counters[counter] = benchmark::Counter(earlierMs, benchmark::Counter::kAvgIterations);
    state.counters["first_start_ms"] = *firstMs;
}

void BM_ProgramStartToTheBrowser(benchmark::State& state)
{
    const ProgramUser user(int(state.range(0)));
    timeStarts(state, user.environment(), kOpens, "opens_database_ms", false);
}
BENCHMARK(BM_ProgramStartToTheBrowser)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The layout the user saved at the last exit: the member browser on the largest location and
// the month window on its busiest class, each where it was and of its size.
void saveLayout(const ProgramUser& user, const LargeSchoolKeys& keys)
{
    Db::Connection conn;
    conn.open(user.schoolFile(), false);
    const QString who =
        conn.scalarNative(QStringLiteral("select value from [System Variables] where variable = "
                                         "'Instructor'"))
            .toString();
    const QString art = keys.arts.value(0);
    const QString location = Busiest::location(conn);
    const QString month =
        QString::number(QDate(1899, 12, 30).daysTo(keys.lastDay)) + QLatin1Char('|');
    const auto twips = [](int pixels) { return qint32(std::lround(Twips::fromPixels(pixels))); };
    const struct
    {
        Routines::SavedWindowKind kind;
        QRect place;
        QString key;
    } windows[] = {
        {Routines::MemberListWindow,
         {0, 0, 900, 700},
         art + QLatin1Char('|') + location + QLatin1Char('F')},
        {Routines::MonthWindow,
         {60, 40, 1200, 700},
         art + QLatin1Char('|') + location + QLatin1Char('|') + month +
             Busiest::classOf(conn, location, art)},
    };
    for (const auto& window : windows) {
        conn.execNative(QStringLiteral("insert into windows (k, [top], [left], [height], [width], "
                                       "[window], [key]) values (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                        {who, twips(window.place.y()), twips(window.place.x()),
                         twips(window.place.height()), twips(window.place.width()), window.kind,
                         window.key});
    }
}

// The program started on a school whose user saved a layout of the member browser on the
// largest location and the month window: from the process started to the first of them drawn
// (`first_window_ms`) and to both (the time). The schools are bench_growth's (locations sharing
// the members 2 : 5 : 10); the month window opens on the day's month, as the program opens it.
void BM_ProgramStartWithSavedLayout(benchmark::State& state)
{
    const OpeningSchools::Written& school = OpeningSchools::chainSchool(int(state.range(0)));
    const ProgramUser user(school.file);
    saveLayout(user, school.keys);
    timeStarts(state, user.environment(), kSavedShown, "first_window_ms", true);
}
BENCHMARK(BM_ProgramStartWithSavedLayout)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ProgramExitFromTheFileMenu(benchmark::State& state)
{
#ifdef TALVORA_MENU_DRIVER
    const ProgramUser user(int(state.range(0)));
    const QProcessEnvironment env = user.environment(TALVORA_MENU_DRIVER);
    double startMs = 0;
    double answerMs = 0;
    for (auto _ : state) {
        ProgramRun run(env);
        const auto shown = run.waitFor(kShown);
        const auto chosen = shown ? run.waitFor(kChosen) : std::nullopt;
        if (!chosen) {
            state.SkipWithError(run.failure(shown ? kChosen : kShown).c_str());
            break;
        }
        const auto ended = run.waitForSuccess();
        if (!ended) {
            state.SkipWithError(run.failure("ended with success").c_str());
            break;
        }
        state.SetIterationTime((*ended - *chosen) / 1000.0);
        startMs += *shown;
        // The exit question, when one is asked, waits for the driver's next step.
        if (auto asked = run.waitFor(kAsked))
            answerMs += *asked - *chosen;
    }
    state.counters["start_ms"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
    state.counters["question_ms"] =
        benchmark::Counter(answerMs, benchmark::Counter::kAvgIterations);
#else
    state.SkipWithError("built without the tests' menu driver (TALVORA_BUILD_TESTS=OFF)");
#endif
}
BENCHMARK(BM_ProgramExitFromTheFileMenu)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
