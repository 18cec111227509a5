// Writes to one database file held back until a check of the file has decided. While a gate
// holds a file, every connection of the program on that file asks it before a change commits and
// waits while the check runs; once the file is found damaged, the commit is refused and rolled
// back. A connection opened on a held file leaves the file's journal mode as it is, and one that
// never wrote leaves a journal it found beside the file as it found it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Db {

class WriteGate
{
public:
    // Holds the file at `path` until open() or shut(); a gate that goes undecided refuses those
    // who still wait. One gate per file at a time.
    explicit WriteGate(const QString& path);
    ~WriteGate();
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    // The check passed: writes go on. Callable from any thread.
    void open();
    // The check found the file damaged: `why` names it and says what to do, and every later
    // write of this program to it is refused with it. Callable from any thread.
    void shut(const QString& why);
    // Decided and open.
    bool isOpen() const;
    // The canonical path of the file held.
    QString file() const;

    // For connections; `file` is a canonical path, empty for no file. Whether a gate holds the
    // file undecided.
    static bool holdsUndecided(const QString& file);
    // Before a commit: waits while the file's gate is undecided; nothing when the write may go
    // on, else why not.
    static std::optional<QString> mayWrite(const QString& file);

    // How the windows' thread waits for a gate to decide: it runs until `decided` says so,
    // keeping the windows painting and saying why they wait. Installed by the windows for the
    // thread that installs it (none: every thread waits blocked).
    using Waiter = std::function<void(const std::function<bool()>& decided)>;
    static void setWaiter(Waiter wait);
    // Before a write starts, outside any SQLite call: mayWrite(), with the installed waiter on
    // its thread.
    static std::optional<QString> awaitDecision(const QString& file);
    // The file turned out to be gone from its path (Db::hasMoved): its gate, decided or not,
    // refuses every later write with `why`. Nothing when no gate holds the file.
    static void refuseFrom(const QString& file, const QString& why);
    // Why writes to the file are refused, when a gate has shut it.
    static std::optional<QString> refusal(const QString& file);

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

} // namespace Db
