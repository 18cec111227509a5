// Writes to one database file stopped for the rest of the session: its check found it damaged,
// or a connection found it replaced. Every connection of the program on that file asks before a
// change commits, and a shut file's commit is refused and rolled back with the reason. Nothing
// waits here: a file whose check still runs is written as any other.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace Db {

class WriteGate
{
public:
    // For the file at `path`, open until shut(). One gate per file at a time.
    explicit WriteGate(const QString& path);
    ~WriteGate();
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    // The check passed. Callable from any thread.
    void pass();
    // The check found the file damaged: `why` names it and says what to do, and every later
    // write of this program to it is refused with it. Callable from any thread.
    void shut(const QString& why);
    // The check passed and nothing shut the gate.
    bool passed() const;
    // The canonical path of the file.
    QString file() const;

    // For connections; `file` is a canonical path, empty for no file. The file turned out to be
    // gone from its path (Db::hasMoved): its gate refuses every later write with `why`. Nothing
    // when no gate is kept for the file.
    static void refuseFrom(const QString& file, const QString& why);
    // Why writes to the file are refused, once its gate is shut.
    static std::optional<QString> refusal(const QString& file);

    struct Entry;

private:
    std::shared_ptr<Entry> m_entry;
};

} // namespace Db
