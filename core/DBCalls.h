// The program's one database connection and the rules every module writes data by: opening and
// version-checking the school database, system variables and their cached settings, record
// keys, SQL text helpers for stored SQL, and the order inserts of billing.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

class cTax;

namespace Db {
class Connection;
}

namespace DBCalls {

// --- Global state ---------------------------------------------------------------------------

// The session's connection; open between opendb and closedb.
Db::Connection& gConn();
// The installation's site code: the db of every inserted row, the prefix of every record key.
const QString& gDB();
void setDB(const QString& siteCode);
// The database file in use.
const QString& gDBPath();
// The settings key the database location is kept under ("Software\Corvessa\Talvora").
const QString& gRegKey();
void setRegKey(const QString& keyPath);

// System variables cached by loadsettings; their writers keep them in step.
struct SettingsCache
{
    bool gCheckUpdates = false;
    qint16 gPhotoExpires = 0;
    bool gAutoCalls = false;
    qint32 gLastRatings = 0;
    qint32 gLastSchedPay = 0;
    QString gLocation;
};
SettingsCache& settings();

// --- The database -----------------------------------------------------------------------

enum class OpenResult
{
    Opened,
    Failed,       // "FATAL DB Error" was shown
    WrongVersion, // "DB Version Error" was shown
};

// Finds the database through the setting "DB Location" (default: data.kvd in the home folder),
// creates the file from the schema when it does not exist, checks its version, refuses a
// damaged or incomplete file before writing anything to it, opens it and reads the site code.
// The rest of the file is checked on a thread of its own (WholeFileCheck), which nothing waits
// for: a file it finds damaged is written no more. The location is remembered once the file has
// opened. The program ends on anything but Opened.
OpenResult opendb();
// False, after "DB Version Error", unless "DB Version" is "3.3.2".
bool checkdbversion();
// A connection string naming the database file, which Db::Connection::open accepts.
QString connectstring();
// Ends the session (Session::reset): the connection, the site code, the user and every cache
// of the login go, so that the next login starts from nothing.
void closedb();

// What work in a session apart (Session::Apart) takes of the login: the file open now, the
// site code, the cached settings and the user. Read on the UI thread, given on the worker's.
struct LoginCopy
{
    QString path;
    QString site;
    QString regKey;
    SettingsCache settings;
    QString user;
};
LoginCopy loginCopy();
// Opens the copy's file on the current session's own connection and takes over the rest.
void openApart(const LoginCopy& login);

// --- System variables -------------------------------------------------------------------

void loadsettings();
// The value, or the default when the row is missing or its value is Null.
QString getsysvar(const QString& name, const QString& defaultValue);
// Update-or-insert.
void setsysvar(const QString& name, const QString& value);
// The value as stored, Null when the row is missing or its value is Null.
QVariant storedsysvar(const QString& name);
// Stores the value on condition that the setting still holds `read`, its value as stored when
// it was shown: a setting changed elsewhere meanwhile refuses the save by its name on screen
// (Db::RecordChangedError), unless it was given the same value. A missing row read as missing
// is added.
void setsysvar(const QString& name, const QString& value, const QVariant& read,
               const QString& label);

// Sets the current user: the given member key, or the "Instructor" system variable when it is
// empty. Returns checkinstructor().
bool setinstructor(const QString& memberKey);
// False, after "Instructor not set", when there is no current user.
bool checkinstructor();

// --- SQL text (for SQL that is kept as text; statements that run bind their values) ------

// "dateserial(2024,3,5)"
QString sqldate(const QDate& date);
QString sqldate(const QDateTime& moment);
// The value, or the default when the value is Empty or Null.
QVariant nulldefault(const QVariant& value, const QVariant& defaultValue);

// --- Record keys ------------------------------------------------------------------------

// Runs an INSERT (its values bound from params) and writes site code "." id into the new row's
// key column; returns that key, or "" when the statement added no row. With ownTransaction the
// insert and the key are one transaction, rolled back when either fails; a failure raises
// Db::DbError. The table is named as it appears in SQL ("[order items]").
QString insertkeyed(const QString& sql, const QVariantList& params, const QString& table,
                    bool ownTransaction, const QString& keyColumn = QStringLiteral("k"));
// The id of the connection's last inserted row, as text.
QString lastidentity();

// --- Orders ---------------------------------------------------------------------------

// A new [order] of a member (none: "") taken by orderedFrom on orderDate; its key, or "".
QString neworder(const QString& memberKey, const QDate& orderDate, const QString& orderedFrom);
// A new [order items] row (see the five forms in the source); its key, or "". A supplied item
// (supplyTo not empty) dated 0 or invalid is dated now, and `date` hands that back.
QString neworderitem(const QString& orderKey, const QString& itemTypeKey, Db::Currency price,
                     const cTax* tax, const QString& supplyTo, QDateTime& date,
                     const QString& linkKey, const QString& locationKey,
                     const QString& supplierCode, const QString& description);
// The item type's [default buy] price: what a unit of stock costs; 0 when missing.
Db::Currency getdefaultbuy(const QString& itemTypeKey);
// Order items of that type for that member, neither supplied nor cancelled.
qint32 countunsupplied(const QString& itemTypeKey, const QString& memberKey);
// The quantity on hand of a stock item type ([stock - available]); 0 when it has no row.
qint32 stockavailable(const QString& itemTypeKey);

} // namespace DBCalls
