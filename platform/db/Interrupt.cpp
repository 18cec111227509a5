#include "platform/db/Interrupt.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace Db {
namespace {

std::mutex g_givingWayMutex;
std::vector<Connection*> g_givingWay; // under g_givingWayMutex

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
    const std::lock_guard lock(g_givingWayMutex);
    g_givingWay.push_back(&m_reading);
}

GivesWayToWrites::~GivesWayToWrites()
{
    const std::lock_guard lock(g_givingWayMutex);
    std::erase(g_givingWay, &m_reading);
}

void interruptReadsThatGiveWay()
{
    const std::lock_guard lock(g_givingWayMutex);
    for (Connection* reading : g_givingWay)
        interrupt(*reading);
}

} // namespace Db
