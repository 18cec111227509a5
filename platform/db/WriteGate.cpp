/*
 * Gates of the process sit in one table by canonical path under one mutex, so the holder of a gate
 * and the connections on its file reach the same entry. The holder moves it from Unchecked to
 * Passed or Shut; connections shut it or read its reason through the static methods. No step leads
 * out of Shut.
 */
#include "platform/db/WriteGate.h"

#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <mutex>

namespace Db {

struct WriteGate::Entry
{
    enum class State
    {
        Unchecked,
        Passed,
        Shut
    };
    QString file;
    State state = State::Unchecked;
    QString why;
};

namespace {

// The gates of the process, by canonical path. A commit asks here, so that the usual case (no
// gate at all) costs one atomic read.
struct Gates
{
    std::mutex mutex;
    QHash<QString, std::shared_ptr<WriteGate::Entry>> byFile;
    std::atomic_int count = 0;
};

Gates& gates()
{
    static Gates g;
    return g;
}

std::shared_ptr<WriteGate::Entry> entryOf(const QString& file)
{
    // The caller holds the mutex: the table is read here without taking it.
    return file.isEmpty() ? nullptr : gates().byFile.value(file);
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
    Gates& g = gates();
    const std::lock_guard lock(g.mutex);
    // A later gate for the same path has replaced this entry in the table, and must stay there
    // when this one goes.
    if (g.byFile.value(m_entry->file) == m_entry)
        g.byFile.remove(m_entry->file);
    g.count = int(g.byFile.size());
}

void WriteGate::pass()
{
    const std::lock_guard lock(gates().mutex);
    // A check that passes after refuseFrom() shut the gate must not open it again.
    if (m_entry->state == Entry::State::Unchecked)
        m_entry->state = Entry::State::Passed;
}

void WriteGate::shut(const QString& why)
{
    const std::lock_guard lock(gates().mutex);
    // The first reason stays here; refuseFrom() overwrites it.
    if (m_entry->state == Entry::State::Shut)
        return;
    m_entry->state = Entry::State::Shut;
    m_entry->why = why;
}

bool WriteGate::passed() const
{
    const std::lock_guard lock(gates().mutex);
    return m_entry->state == Entry::State::Passed;
}

QString WriteGate::file() const
{
    return m_entry->file;
}

void WriteGate::refuseFrom(const QString& file, const QString& why)
{
    Gates& g = gates();
    if (g.count == 0)
        return;
    const std::lock_guard lock(g.mutex);
    const auto entry = entryOf(file);
    if (!entry)
        return;
    entry->state = Entry::State::Shut;
    entry->why = why;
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
