#include "platform/db/WalIndex.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace Db {
namespace {

// The index's layout (SQLite's walformat): two copies of a 48-byte header, then the copies'
// record; integers in this machine's order.
constexpr int kPageBytes = 32768;
constexpr int kHeaderBytes = 48;
constexpr int kChangesAt = 8;
constexpr int kSaltAt = 32;
constexpr int kCopiedAt = 96;
constexpr int kAttemptedAt = 128;
constexpr int kReadsWhileRewritten = 100;

quint32 wordAt(const volatile unsigned char* index, int at)
{
    quint32 value = 0;
    unsigned char bytes[sizeof value];
    for (size_t i = 0; i < sizeof value; ++i)
        bytes[i] = index[at + int(i)];
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool headerCopiesAgree(const volatile unsigned char* index)
{
    for (int i = 0; i < kHeaderBytes; ++i) {
        if (index[i] != index[kHeaderBytes + i])
            return false;
    }
    return true;
}

} // namespace

const volatile void* walIndexOf(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return nullptr;
    // Mapped already by the connection's reads through the log; nothing is made or opened.
    volatile void* page = nullptr;
    if (file->pMethods->xShmMap(file, 0, kPageBytes, 0, &page) != SQLITE_OK)
        return nullptr;
    return page;
}

std::optional<Checkpoints> checkpointsIn(const volatile void* index)
{
    if (!index)
        return std::nullopt;
    const auto* bytes = static_cast<const volatile unsigned char*>(index);
    // SQLite writes the second header copy, then the first; the copies agree once it is done.
    for (int reads = 0; reads < kReadsWhileRewritten; ++reads) {
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!headerCopiesAgree(bytes))
            continue;
        Checkpoints c{wordAt(bytes, kChangesAt), wordAt(bytes, kSaltAt), wordAt(bytes, kSaltAt + 4),
                      wordAt(bytes, kCopiedAt), wordAt(bytes, kAttemptedAt)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (headerCopiesAgree(bytes) && wordAt(bytes, kChangesAt) == c.changes)
            return c;
    }
    return std::nullopt;
}

} // namespace Db
