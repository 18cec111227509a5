// What a scan does. A live scan goes to the window that claimed its device first; an unclaimed
// member scan checks the member in to the first scan window of the device that holds the minute
// and whose class occurs today. A timed or stored scan checks in only a member scan that names
// its class time, on the day of its own time. Every check-in attempt queues the member for the
// open windows. Keys from a scan are only ever bound into SQL.
//
// A scan server is believed only so far: a member scan is checked before anything is written.
// Its member key must have the form of a record key and belong to a member; a timed scan's class
// time must exist and meet on the scan's day, which must lie within OldestScanDays before today
// and LatestScanDays after it. A member who is not active is checked in, with a warning logged.
#pragma once

#include "devices/ScanLine.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace Db {
class Connection;
}

namespace CheckIn {

inline constexpr int OldestScanDays = 31;
inline constexpr int LatestScanDays = 1;
// The longest record key a scan may name.
inline constexpr int LongestKey = 64;

struct Actions
{
    // The device's owner takes the scan (true) or declines it.
    std::function<bool(const QString& device, const QString& type, const QString& subject,
                       const QString& code)>
        dispatch;
    // Records the member at the class time on the day, with the member's rating in the class's
    // art; false when it could not.
    std::function<bool(const QString& member, const QString& classTime, int day, int month,
                       int year)>
        record;
    // Queues the member checked in at the class time for the open windows.
    std::function<void(const QString& member, const QString& classTime)> queueMember;
    // Tells that the scan's attendance was saved, but the open windows could not be told of it
    // (`why`); the failure is logged already.
    std::function<void(const Scan& scan, const QString& why)> savedButUntold = {};
};

struct Result
{
    enum Outcome
    {
        Done,    // recorded, taken by an owner, or nothing to do
        Failed,  // the recording answered false: a stored scan stays for the next try
        Refused, // not believed: nothing was written, `reason` says why
    };
    Outcome outcome = Done;
    QString reason;
};

// Database errors and an owner's failure reach the caller. A refusal is not logged here: the
// caller logs it once, with where the scan came from.
Result handlescan(Db::Connection& conn, const Scan& scan, const Actions& actions);

// Why the member may not be checked in at the class time on the day (an empty class time is not
// looked at); empty when they may. `inactive` tells of a member who is not active.
QString refusal(Db::Connection& conn, const QString& member, const QString& classTime,
                const QDate& day, bool* inactive = nullptr);

// A value from a scan as a log line may show it: control characters replaced, cut short.
QString shown(const QString& value);

// The art of the class time's class; empty when there is none.
QString artOfClassTime(Db::Connection& conn, const QString& classTime);

// The rows of the stored scans not set aside, oldest first, for replayOne.
QList<qint64> storedScans(Db::Connection& conn);

enum class Replayed
{
    Deleted,  // handled, and its row deleted
    SetAside, // refused, or a value missing: kept with its reason and never tried again
    Stays,    // failed: tried again on the next run
    Gone,     // taken or set aside since its row was listed
};
// Handles the stored scan in row `rowid`, as replay() handles each.
Replayed replayOne(Db::Connection& conn, qint64 rowid,
                   const std::function<Result(const Scan&)>& handle,
                   const std::function<void()>& committed = {});

// Handles the stored scans not set aside, oldest first, deleting each one handled. A row that
// fails (answers Failed or throws) stays for the next run; a refused row, one with a missing
// value and one whose stamp is no number, is set aside with its reason in `refused` and logged
// once. Each row is handled and deleted or set aside in one transaction, after which
// `committed`, when given, is called (to tell the open windows what `handle` stored). Returns how
// many rows were deleted; `left`, when given, is set to how many stay for the next try.
int replay(Db::Connection& conn, const std::function<Result(const Scan&)>& handle,
           int* left = nullptr, const std::function<void()>& committed = {});

} // namespace CheckIn
