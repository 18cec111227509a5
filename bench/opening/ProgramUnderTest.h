// The program itself run as a process of its own for the benchmarks: a user of its own (home,
// settings, data, cache and runtime folders, the school where the program looks for it), the run
// with its standard error read line by line as it comes, and the window layout that user saved.
#pragma once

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
#include <chrono>
#include <cmath>
#include <csignal>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace ProgramUnderTest {

using Clock = std::chrono::steady_clock;

inline constexpr char kShown[] = "the first main window is shown";
inline constexpr char kSavedShown[] = "a saved window is shown";
inline constexpr char kOpens[] = "opens the database";
inline constexpr char kChosen[] = "menu driver: choosing the item";
inline constexpr char kAsked[] = "menu driver: answering Yes";
inline constexpr int kWaitMs = 60000;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to)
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

    // On the offscreen platform unless `onDisplay`, which keeps the display this program has.
    QProcessEnvironment environment(const char* preload = nullptr, bool onDisplay = false) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This program's own home folder is not the user's.
        env.remove(QStringLiteral("TALVORA_HOME"));
        env.remove(QStringLiteral("LD_PRELOAD"));
        if (onDisplay)
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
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

    // The first line holding `text`, waited for as waitFor() waits; none when it did not come.
    std::optional<QByteArray> waitForLine(const char* text)
    {
        if (!waitFor(text))
            return std::nullopt;
        for (const Line& line : m_lines) {
            if (line.text.contains(text))
                return line.text;
        }
        return std::nullopt;
    }

    qint64 pid() const { return m_process.processId(); }
    // Milliseconds from the start to now.
    double elapsedMs() const { return millisecondsBetween(m_started, Clock::now()); }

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
            said += QByteArray::number(qRound(millisecondsBetween(m_started, line.at))) +
                    " ms: " + line.text + '\n';
        return std::string("no \"") + waitedFor +
               "\" from the program; its last words: " + said.right(900).toStdString();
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

// The layout the user saved at the last exit: the member browser on the largest location and
// the month window on its busiest class, each where it was and of its size.
inline void saveLayout(const ProgramUser& user, const LargeSchoolKeys& keys,
                       const QRect& browserPlace = {0, 0, 900, 700},
                       const QRect& monthPlace = {60, 40, 1200, 700})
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
        {Routines::MemberListWindow, browserPlace,
         art + QLatin1Char('|') + location + QLatin1Char('F')},
        {Routines::MonthWindow, monthPlace,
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

} // namespace ProgramUnderTest
