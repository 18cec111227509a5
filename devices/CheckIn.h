// What a scan does. A live scan goes to the window that claimed its device first; an unclaimed
// member scan checks the member in to the first scan window of the device that holds the minute
// and whose class occurs today. A timed or stored scan checks in only a member scan that names
// its class time, on the day of its own time. Every check-in attempt queues the member in the
// class's art. Keys from a scan are only ever bound into SQL.
#pragma once

#include "devices/ScanLine.h"

#include <QString>
#include <functional>

namespace Db {
class Connection;
}

namespace CheckIn {

struct Actions
{
    // The device's owner takes the scan (true) or declines it.
    std::function<bool(const QString& device, const QString& type, const QString& subject,
                       const QString& code)>
        dispatch;
    // Records the member at the class time on the day; false when it could not.
    std::function<bool(const QString& member, const QString& classTime, int day, int month,
                       int year)>
        record;
    // Queues the member for the open windows, in the art of the class time.
    std::function<void(const QString& member, const QString& classTime)> updateMemberArt;
};

// False only when a recording answered false (a stored scan then stays for the next try).
// Database errors and an owner's failure reach the caller.
bool handlescan(Db::Connection& conn, const Scan& scan, const Actions& actions);

// The art of the class time's class; empty when there is none.
QString artOfClassTime(Db::Connection& conn, const QString& classTime);

// Handles the stored scans, oldest first, deleting each one handled. A row that answers false
// or fails stays for the next run; a row with a missing value has no effect and is deleted and
// logged. Returns how many rows were deleted.
int replay(Db::Connection& conn, const std::function<bool(const Scan&)>& handle);

} // namespace CheckIn
