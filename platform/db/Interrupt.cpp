#include "platform/db/Interrupt.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace Db {
namespace {

struct GivingWay
{
    std::mutex mutex;
    std::vector<Connection*> reading; // under mutex
};

GivingWay& givingWay()
{
    // Never destroyed: the session's connection closes after the program's statics are gone, and
    // a close that waits for a lock asks here.
    static GivingWay* const all = new GivingWay;
    return *all;
}

} // namespace

void interrupt(Connection& conn)
{
    if (sqlite3* db = conn.handle())
        sqlite3_interrupt(db);
}

bool isInterrupted(const DbError& error)
{
    return (error.code() & 0xff) == SQLITE_INTERRUPT;
}

GivesWayToWrites::GivesWayToWrites(Connection& reading) : m_reading(reading)
{
    GivingWay& all = givingWay();
    const std::lock_guard lock(all.mutex);
    all.reading.push_back(&m_reading);
}

GivesWayToWrites::~GivesWayToWrites()
{
    GivingWay& all = givingWay();
    const std::lock_guard lock(all.mutex);
    std::erase(all.reading, &m_reading);
}

void interruptReadsThatGiveWay()
{
    GivingWay& all = givingWay();
    const std::lock_guard lock(all.mutex);
    for (Connection* reading : all.reading)
        interrupt(*reading);
}

} // namespace Db
