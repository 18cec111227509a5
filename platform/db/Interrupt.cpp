/*
 * Interrupts the statement on a connection that has a handle, and recognises the resulting error
 * by its primary code, the low byte.
 */
#include "platform/db/Interrupt.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace Db {

void interrupt(Connection& conn)
{
    if (sqlite3* db = conn.handle())
        sqlite3_interrupt(db);
}

bool isInterrupted(const DbError& error)
{
    return (error.code() & 0xff) == SQLITE_INTERRUPT;
}

} // namespace Db
