#include "platform/db/WriteGate.h"

#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace Db {

struct WriteGate::Entry
{
    enum class State
    {
        Undecided,
        Open,
        Shut
    };
    QString file;
    State state = State::Undecided;
    QString why;
};

namespace {

// The gates of the process, by canonical path. A commit asks here, so that the usual case (no
// gate at all) costs one atomic read.
struct Gates
{
    std::mutex mutex;
    std::condition_variable decided;
    QHash<QString, std::shared_ptr<WriteGate::Entry>> byFile;
    std::atomic_int count = 0;
    WriteGate::Waiter waiter;
    std::thread::id waiterThread;
};

Gates& gates()
{
    static Gates g;
    return g;
}

std::shared_ptr<WriteGate::Entry> entryOf(const QString& file)
{
    return file.isEmpty() ? nullptr : gates().byFile.value(file);
}

void decide(WriteGate::Entry& entry, WriteGate::Entry::State state, const QString& why)
{
    Gates& g = gates();
    {
        const std::lock_guard lock(g.mutex);
        if (entry.state != WriteGate::Entry::State::Undecided)
            return;
        entry.state = state;
        entry.why = why;
    }
    g.decided.notify_all();
}

} // namespace

WriteGate::WriteGate(const QString& path) : m_entry(std::make_shared<Entry>())
{
    m_entry->file = QFileInfo(path).canonicalFilePath();
    Gates& g = gates();
    const std::lock_guard lock(g.mutex);
    if (!m_entry->file.isEmpty()) {
        g.byFile.insert(m_entry->file, m_entry);
        g.count = int(g.byFile.size());
    }
}

WriteGate::~WriteGate()
{
    decide(*m_entry, Entry::State::Shut,
           QStringLiteral("The database '%1' was closed before its check had ended; nothing was "
                          "written to it.")
               .arg(m_entry->file));
    Gates& g = gates();
    const std::lock_guard lock(g.mutex);
    if (g.byFile.value(m_entry->file) == m_entry)
        g.byFile.remove(m_entry->file);
    g.count = int(g.byFile.size());
}

void WriteGate::open()
{
    decide(*m_entry, Entry::State::Open, {});
}

void WriteGate::shut(const QString& why)
{
    decide(*m_entry, Entry::State::Shut, why);
}

bool WriteGate::isOpen() const
{
    const std::lock_guard lock(gates().mutex);
    return m_entry->state == Entry::State::Open;
}

QString WriteGate::file() const
{
    return m_entry->file;
}

bool WriteGate::holdsUndecided(const QString& file)
{
    Gates& g = gates();
    if (g.count == 0)
        return false;
    const std::lock_guard lock(g.mutex);
    const auto entry = entryOf(file);
    return entry && entry->state == Entry::State::Undecided;
}

std::optional<QString> WriteGate::mayWrite(const QString& file)
{
    Gates& g = gates();
    if (g.count == 0)
        return std::nullopt;
    std::unique_lock lock(g.mutex);
    const auto entry = entryOf(file);
    if (!entry)
        return std::nullopt;
    g.decided.wait(lock, [&] { return entry->state != Entry::State::Undecided; });
    if (entry->state == Entry::State::Open)
        return std::nullopt;
    return entry->why;
}

void WriteGate::setWaiter(Waiter wait)
{
    Gates& g = gates();
    const std::lock_guard lock(g.mutex);
    g.waiter = std::move(wait);
    g.waiterThread = std::this_thread::get_id();
}

std::optional<QString> WriteGate::awaitDecision(const QString& file)
{
    Gates& g = gates();
    if (g.count == 0)
        return std::nullopt;
    Waiter waiter;
    std::shared_ptr<Entry> entry;
    {
        const std::lock_guard lock(g.mutex);
        entry = entryOf(file);
        if (!entry)
            return std::nullopt;
        if (entry->state == Entry::State::Undecided && g.waiter &&
            g.waiterThread == std::this_thread::get_id())
            waiter = g.waiter;
    }
    if (waiter)
        waiter([&g, entry] {
            const std::lock_guard lock(g.mutex);
            return entry->state != Entry::State::Undecided;
        });
    return mayWrite(file);
}

void WriteGate::refuseFrom(const QString& file, const QString& why)
{
    Gates& g = gates();
    if (g.count == 0)
        return;
    {
        const std::lock_guard lock(g.mutex);
        const auto entry = entryOf(file);
        if (!entry)
            return;
        entry->state = Entry::State::Shut;
        entry->why = why;
    }
    g.decided.notify_all();
}

std::optional<QString> WriteGate::refusal(const QString& file)
{
    Gates& g = gates();
    if (g.count == 0)
        return std::nullopt;
    const std::lock_guard lock(g.mutex);
    const auto entry = entryOf(file);
    if (!entry || entry->state != Entry::State::Shut)
        return std::nullopt;
    return entry->why;
}

} // namespace Db
