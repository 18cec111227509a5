/*
 * Replaces Qt's message handler with one that appends messages to the log file as text lines, then
 * passes them to the handler that was there before. One LogState, guarded by its mutex, is shared
 * by the handler and the public calls. While holding is set, lines gather in memory, and
 * writeHeld() sends them on in order. The file is opened by the first line that needs it, so
 * installing alone creates nothing.
 */
#include "core/Log.h"

#include "core/HomeFolder.h"
#include "platform/base/LogCategories.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <utility>

namespace {

constexpr int kOldFiles = 3;

struct LogState
{
    QMutex mutex;
    QFile file;
    bool installed = false;
    qint64 maxSize = 1024 * 1024;
    QtMessageHandler previous = nullptr;
    bool holding = false;
    QList<QByteArray> held;
};

LogState& state()
{
    static LogState s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

// Called with the mutex held.
void rotate(LogState& s)
{
    const QString base = s.file.fileName();
    s.file.close();
    // QFile::rename never replaces an existing file, so each name must be free before a file moves
    // into it: .3 is removed, .2 becomes .3, .1 becomes .2, and last the current file becomes .1.
    QFile::remove(base + QStringLiteral(".%1").arg(kOldFiles));
    for (int i = kOldFiles - 1; i >= 1; --i)
        QFile::rename(base + QStringLiteral(".%1").arg(i), base + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
}

// Called with the mutex held.
void appendLine(LogState& s, const QByteArray& line)
{
    // The path is asked for only while the file is closed, which is what reopen() relies on. If
    // opening fails, this line is lost and the next one tries again.
    if (!s.file.isOpen()) {
        s.file.setFileName(Log::filePath());
        if (!s.file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Text))
            return;
    }
    // With a limit of 100, 80 + 20 bytes still fit, but 90 + 20 rotate first. An empty file takes
    // even an overlong line. Calling maxSize() here would deadlock, as it locks the same mutex.
    if (s.file.size() > 0 && s.file.size() + line.size() > s.maxSize) {
        rotate(s);
        s.file.setFileName(Log::filePath());
        if (!s.file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Text))
            return;
    }
    s.file.write(line);
    s.file.flush();
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    const bool ours = category.startsWith("talvora");
    // Qt's own chatter below a warning stays out of the school's log.
    if (!ours && type < QtWarningMsg)
        return;
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() +
        ' ' + (category.isEmpty() ? QByteArray("qt") : category) + ' ' + levelName(type) + ": " +
        message.toUtf8() + '\n';
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.holding)
        s.held << line;
    else
        appendLine(s, line);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    writeLine(type, context, message);
    // The mutex is free again here, and messages that writeLine() left out are passed on too.
    if (QtMessageHandler previous = state().previous)
        previous(type, context, message);
}

} // namespace

namespace Log {

void install()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed)
        return;
    s.installed = true;
    s.previous = qInstallMessageHandler(handler);
}

void uninstall()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
    s.installed = false;
    // Lines still held are dropped, not written.
    s.holding = false;
    s.held.clear();
    s.file.close();
}

void holdLines()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.holding = true;
}

void writeHeld()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.holding)
        return;
    // The mutex stays locked until the loop ends, so no new line gets in ahead of the held ones.
    s.holding = false;
    for (const QByteArray& line : std::exchange(s.held, {}))
        appendLine(s, line);
}

void reopen()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
}

QString filePath()
{
    return HomeFolder::filePath(QStringLiteral("talvora.log"));
}

qint64 maxSize()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.maxSize;
}

void setMaxSize(qint64 bytes)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.maxSize = bytes;
}

} // namespace Log
