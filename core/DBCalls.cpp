/*
 * Opens the school database for a session, holds the values that go with it, and reads and writes
 * settings and order rows through the session's connection. The path, site code, registry key and
 * cached settings sit in one State that belongs to the current session, so closedb drops them
 * together. opendb or openApart has to open the file before the functions that run SQL can work,
 * and loadsettings or openApart fills the cached settings. Single values are read through
 * firstValue; order rows are added through insertkeyed, which makes the new row's key from its id
 * and the site code.
 */
#include "core/DBCalls.h"

#include "core/DatabaseCheck.h"
#include "core/DatabaseFile.h"
#include "core/DatabaseFileWatch.h"
#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "core/Log.h"
#include "core/Registry.h"
#include "core/RoutinesSql.h"
#include "core/RoutinesUser.h"
#include "core/RoutinesUtil.h"
#include "core/RowKeys.h"
#include "core/SchemaUpdates.h"
#include "core/SchoolFileTypes.h"
#include "core/Session.h"
#include "core/StartupFailure.h"
#include "core/WholeFileCheck.h"
#include "core/cTax.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace DBCalls {
namespace {

const QString kDefaultRegKey = QStringLiteral("Software\\Corvessa\\Talvora");
// A database must hold exactly this text. versionProblem repeats it as the numbers 3, 3, 2 and
// inside a message, so all three places have to change together.
const QString kDbVersion = QStringLiteral("3.3.2");

// One of these exists per session, so work in a session apart has its own path, site code and
// settings and shares none of them with the login it was copied from.
struct State
{
    QString gDB;
    QString gDBPath;
    QString gRegKey = kDefaultRegKey;
    SettingsCache settings;
};

// Looked up again at each call instead of being kept in a static, because the current session can
// be another one or have been reset since the last call.
State& state()
{
    return Session::current().part<State>();
}

// Statements in the Jet dialect, as the modules write them; every value is bound.
qint64 run(const QString& sql, const QVariantList& params = {})
{
    // Gives the number of rows the statement touched; setsysvar and insertkeyed decide by it
    // whether a row was there or was added.
    return gConn().execute(sql, params);
}

// The first row's field, or no value when the query gives no row.
std::optional<QVariant> firstValue(const QString& sql, const QVariantList& params,
                                   const QString& field)
{
    const auto rs = gConn().openRecordset(sql, params);
    if (rs->eof())
        return std::nullopt;
    // An empty field name means the first column. A row whose field is Null still gives a value,
    // so callers can tell it from a missing row.
    return field.isEmpty() ? rs->value(0) : rs->value(field);
}

// --- Conversions of stored setting texts; numbers are read the same in every locale. ----

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A whole number, rounded half to even, within the type's range.
template <typename Int> std::optional<Int> wholeNumberOf(const QString& text)
{
    const auto value = numberOf(text);
    if (!value)
        return std::nullopt;
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range is tested before
    // the cast because converting a double that does not fit the integer type is undefined:
    // "40000" read as qint16 gives no value.
    const double rounded = std::nearbyint(*value);
    if (rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

// Takes "True" and "False" in any letter case, or a number, where everything but 0 is true, so
// "-1" counts as true. Other text such as "yes" gives no value, and the caller falls back to its
// default.
std::optional<bool> booleanOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto value = numberOf(t))
        return *value != 0;
    return std::nullopt;
}

// A stored text that does not convert is treated like a missing row and the default is used. The
// default text must itself convert, since its result is dereferenced without a test.
template <typename T, typename Convert>
T setting(const QString& name, const QString& defaultText, Convert convert)
{
    if (const auto value = convert(getsysvar(name, defaultText)))
        return *value;
    return *convert(defaultText);
}

// Validity is tested first, so that only a real date is turned into a serial number. neworderitem
// takes both cases to mean that no date was given.
bool isZeroDate(const QDateTime& date)
{
    return !date.isValid() || Db::toSerial(date) == 0.0;
}

// Keeps an optional column Null when nothing was entered, instead of storing an empty text.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// --- Global state ---------------------------------------------------------------------------

Db::Connection& gConn()
{
    return Session::current().connection();
}

const QString& gDB()
{
    return state().gDB;
}

void setDB(const QString& siteCode)
{
    state().gDB = siteCode;
}

const QString& gDBPath()
{
    return state().gDBPath;
}

const QString& gRegKey()
{
    return state().gRegKey;
}

// Has to be called before opendb to take effect there, since opendb reads the database location
// under this key and saves it back under the same one.
void setRegKey(const QString& keyPath)
{
    state().gRegKey = keyPath;
}

// Hands out the cache itself, not a copy: whoever writes one of these settings can change the
// cached value through it.
SettingsCache& settings()
{
    return state().settings;
}

// Everything is copied by value, so the worker's session shares no state with the login. The
// values are listed in the order of LoginCopy's fields.
LoginCopy loginCopy()
{
    const State& s = state();
    return {gConn().path(), s.gDB, s.gRegKey, s.settings, Session::current().user()};
}

// Makes none of opendb's version or damage checks, because the login has already passed them with
// this file. The file is opened first: when that raises an error, the session's state is still
// untouched.
void openApart(const LoginCopy& login)
{
    gConn().open(login.path, false);
    State& s = state();
    s.gDB = login.site;
    s.gDBPath = login.path;
    s.gRegKey = login.regKey;
    s.settings = login.settings;
    Session::current().setUser(login.user);
}

// --- The database -----------------------------------------------------------------------

namespace {
// The verdict on a database's "DB Version": empty when this program can use it, else the
// message that says what to do.
QString versionProblem(const QVariant& version, const QString& path)
{
    // A Null version becomes an empty text, which splits into one empty part and reads as 0. That
    // is below 3, so the message about the data upgrader is chosen.
    const QString text = version.isNull() ? QString() : version.toString();
    if (text == kDbVersion)
        return {};
    const QList<int> known{3, 3, 2};
    QList<int> found;
    for (const QString& part : text.split(QLatin1Char('.')))
        found << part.toInt();
    if (std::lexicographical_compare(known.begin(), known.end(), found.begin(), found.end())) {
        // The three texts are filled in by a single arg call, so a "%2" that happens to be in the
        // path is not taken for a placeholder.
        return QStringLiteral("The database '%1' was made by a newer version of Talvora (its "
                              "version is %2; this program reads %3). Open it with that newer "
                              "version of Talvora.")
            .arg(QDir::toNativeSeparators(path), text, kDbVersion);
    }
    return QStringLiteral("I'm sorry, it appears that the version of the database '%1' is not "
                          "3.3.2, please run the data upgrader to bring your database file up "
                          "to date, then restart Talvora.")
        .arg(QDir::toNativeSeparators(path));
}

// Shared by opendb, which has the version from the file before it is opened, and checkdbversion,
// which reads it over the open connection.
bool acceptVersion(const QVariant& version, const QString& path)
{
    const QString problem = versionProblem(version, path);
    if (problem.isEmpty())
        return true;
    StartupFailure::report(QStringLiteral("DB Version Error"), problem);
    return false;
}
} // namespace

// The order of the steps is the point here: locate, prepare, check version, check for damage,
// open, and only then write. Each step that can refuse the file comes before those that would
// change an existing one further.
OpenResult opendb()
{
    State& s = state();
    const QString home = HomeFolder::path();
    const QString defaultPath = HomeFolder::filePath(QStringLiteral("data.kvd"));
    s.gDBPath = DatabaseLocation::resolved(
        Registry::getregstring(Registry::HKeyLocalMachine, s.gRegKey, QStringLiteral("DB Location"),
                               defaultPath),
        home);
    // An empty location would open a private temporary database and lose every write.
    if (s.gDBPath.trimmed().isEmpty())
        s.gDBPath = defaultPath;
    // A reference to the session's own path, so the fallback above has to be settled before it is
    // used. Every later step and message then speaks of the same file.
    const QString& path = s.gDBPath;
    qCInfo(lcStartup).noquote() << "Talvora" << QCoreApplication::applicationVersion()
                                << "opens the database" << path;
    // Before anything lists the file's folder: no list reads the file to tell its type.
    SchoolFileTypes::install(SchoolFileTypes::sessionFolder(), path);
    try {
        // Nothing is written to a file before it is known to be the school's database.
        DatabaseFile::prepare(path);
        // A wrong version leaves here with the connection not yet opened and the background check
        // not started, so there is nothing to wind up.
        if (!acceptVersion(DatabaseFile::recognise(path), path))
            return OpenResult::WrongVersion;
        // Damage where the start reads and writes, and missing parts, are found before the file
        // is switched to the program's journal or given anything, so that a copy of it can still
        // be restored as it was. The rest of the file is checked on a thread of its own while
        // the start goes on; a file it finds damaged is written no more.
        DatabaseCheck::requireForStart(path);
        // Only the error of opening is reworded, into a message that describes this file; the
        // outer handler then reports it like the others.
        try {
            gConn().open(path, false);
        } catch (const Db::DbError& e) {
            throw talvora::Error(DatabaseFile::describe(e, path));
        }
        // Started once the file is in the program's journal: a reader of another journal would
        // keep the switch waiting.
        WholeFileCheck::start(path);
        DatabaseFile::requireWritable(gConn(), path);
        // Runs only once the file is known to be writable, and before the first setting is read
        // through the connection.
        SchemaUpdates::apply(gConn());
        // Checked above: a new database is made with its site code, an existing one keeps its own.
        s.gDB = getsysvar(QStringLiteral("Site Code"), QString());
    } catch (const talvora::Error& e) {
        // Also reached when an earlier step failed, before the check was started or the connection
        // opened, so both calls have to cope with nothing to end. The check is ended before the
        // connection is closed.
        WholeFileCheck::end();
        gConn().close();
        StartupFailure::report(QStringLiteral("FATAL DB Error"), e.message());
        return OpenResult::Failed;
    }
    // Placed after the try block, so that a database which failed to open is not watched.
    DatabaseFileWatch::start(gConn());
    // Only a location that opened is remembered.
    Registry::saveregstring(Registry::HKeyLocalMachine, s.gRegKey, QStringLiteral("DB Location"),
                            DatabaseLocation::stored(path, home));
    return OpenResult::Opened;
}

// A missing "DB Version" row is passed on as Null and so refused in the same way as an old
// version.
bool checkdbversion()
{
    const auto version =
        firstValue(QStringLiteral("select * from [System Variables] where [Variable]=?"),
                   {QStringLiteral("DB Version")}, QStringLiteral("Value"));
    return acceptVersion(version.value_or(QVariant()), state().gDBPath);
}

QString connectstring()
{
    return Db::connectionStringFor(state().gDBPath);
}

// The references given out by gDB(), gDBPath(), gRegKey() and settings() point into the session's
// state and must not be used after this.
void closedb()
{
    Session::reset();
}

// --- System variables -------------------------------------------------------------------

void loadsettings()
{
    SettingsCache& c = state().settings;
    // Only the number 1 switches this on: "0" and "2" are off. A text such as "True" is no number
    // here, so the default "0" applies.
    c.gCheckUpdates = setting<bool>(QStringLiteral("Check for Updates"), QStringLiteral("0"),
                                    [](const QString& t) -> std::optional<bool> {
                                        const auto n = numberOf(t);
                                        return n ? std::optional<bool>(*n == 1) : std::nullopt;
                                    });
    // Held in 16 bits, so a stored number above 32767 does not fit and gives 1095 instead.
    c.gPhotoExpires = setting<qint16>(QStringLiteral("Photo Expires"), QStringLiteral("1095"),
                                      wholeNumberOf<qint16>);
    c.gLastRatings =
        setting<qint32>(QStringLiteral("Last Ratings"), QStringLiteral("0"), wholeNumberOf<qint32>);
    c.gLastSchedPay = setting<qint32>(QStringLiteral("Last Sched Pay"), QStringLiteral("0"),
                                      wholeNumberOf<qint32>);
    // Read with booleanOf, unlike the update check above, so "True" and "-1" switch it on as well
    // as "1".
    c.gAutoCalls = setting<bool>(QStringLiteral("Auto Calls"), QStringLiteral("1"), booleanOf);
    c.gLocation = getsysvar(QStringLiteral("Location"), QString());
}

QString getsysvar(const QString& name, const QString& defaultValue)
{
    const auto value = firstValue(
        QStringLiteral("select value from [system variables] where variable=?"), {name}, {});
    // A missing row and an invalid value both give the default. A stored empty text is a value of
    // its own and is returned as it is.
    return value && value->isValid() ? value->toString() : defaultValue;
}

void setsysvar(const QString& name, const QString& value)
{
    // No touched row means that the setting does not exist yet and has to be added. The count must
    // include a row that already held the same value, or saving it again would go on to the
    // insert.
    const qint64 changed = run(
        QStringLiteral("update [system variables] set [value]=? where variable=?"), {value, name});
    if (changed == 0) {
        run(QStringLiteral("insert into [system variables]([variable],[value]) values (?,?)"),
            {name, value});
    }
    // The one cached setting kept in step here. Code that writes another cached setting has to
    // update settings() itself or call loadsettings again.
    if (name.compare(QLatin1String("Check for Updates"), Qt::CaseInsensitive) == 0)
        state().settings.gCheckUpdates = value == QLatin1String("1");
}

// Puts no default in place of a missing value, so the result can be handed back as `read` to the
// checked setsysvar and compared with what is really stored.
QVariant storedsysvar(const QString& name)
{
    const auto value = firstValue(
        QStringLiteral("select value from [system variables] where variable=?"), {name}, {});
    return value ? *value : QVariant();
}

void setsysvar(const QString& name, const QString& value, const QVariant& read,
               const QString& label)
{
    // The comparison and the write share one transaction, so no other writer can come between
    // them. A refusal leaves before the commit and undoes both.
    Db::Transaction transaction(gConn());
    const bool stored =
        firstValue(QStringLiteral("select 1 from [system variables] where variable=?"), {name}, {})
            .has_value();
    // The check is skipped only when the row is missing now and was missing when read. A row added
    // since then, or one removed after a value was read, goes through it, as both are changes made
    // elsewhere.
    if (stored || !read.isNull()) {
        Db::updateChanged(gConn(),
                          {QStringLiteral("[system variables]"), QStringLiteral("variable"), name,
                           QStringLiteral("setting"), label},
                          {{QStringLiteral("[value]"), QStringLiteral("value"), read, value}});
    }
    // Adds the row when it was missing and brings the cached update setting into step, which the
    // check above does not do.
    setsysvar(name, value);
    transaction.commit();
}

bool setinstructor(const QString& memberKey)
{
    // The old user is cleared first, so an error while the "Instructor" setting is read leaves no
    // user set instead of the previous one.
    Routines::setUser(QString());
    Routines::setUser(memberKey.isEmpty() ? getsysvar(QStringLiteral("Instructor"), QString())
                                          : memberKey);
    return checkinstructor();
}

bool checkinstructor()
{
    if (!Routines::gUser().isEmpty())
        return true;
    Dialogs::ask({QStringLiteral("Instructor not set"),
                  QStringLiteral("You  set the 'I am' field in the options box to you"),
                  Dialogs::Icon::Critical, Dialogs::Ok});
    return false;
}

// --- SQL text ---------------------------------------------------------------------------

QString sqldate(const QDate& date)
{
    return Routines::sqldateserial(date);
}

QString sqldate(const QDateTime& moment)
{
    return Routines::sqldateserial(moment);
}

// Both tests matter: a QVariant can be without a type, or have a type and still be null. A value
// such as 0 is kept.
QVariant nulldefault(const QVariant& value, const QVariant& defaultValue)
{
    return !value.isValid() || value.isNull() ? defaultValue : value;
}

// --- Record keys ------------------------------------------------------------------------

QString insertkeyed(const QString& sql, const QVariantList& params, const QString& table,
                    bool ownTransaction, const QString& keyColumn)
{
    // Leaving this scope by an error rolls the insert back with the key.
    std::optional<Db::Transaction> tx;
    // Without its own transaction the insert joins whatever the caller has open. The caller must
    // then roll back on an error, or a row without its key could remain.
    if (ownTransaction)
        tx.emplace(gConn());
    QString key;
    // When no row was added, the connection's last id would belong to some earlier insert, so no
    // key is made and the empty text is returned.
    if (run(sql, params) != 0) {
        // The table as SQL names it ("[order items]"); the key helper takes it plain.
        const bool bracketed =
            table.startsWith(QLatin1Char('[')) && table.endsWith(QLatin1Char(']'));
        // "[order items]" has 13 characters; the 11 from position 1 give "order items". The id has
        // to be read before the connection inserts anything else.
        key = RowKeys::keyInserted(gConn(), bracketed ? table.mid(1, table.size() - 2) : table,
                                   gConn().lastIdentity(), state().gDB, {}, keyColumn);
    }
    if (tx)
        tx->commit();
    return key;
}

// Means something only directly after an insert on this connection; the next insert replaces it.
QString lastidentity()
{
    return QString::number(gConn().lastIdentity());
}

// --- Orders ---------------------------------------------------------------------------

QString neworder(const QString& memberKey, const QDate& orderDate, const QString& orderedFrom)
{
    // An empty member key is stored as Null. The insert and its key are left to the caller's
    // transaction, so that an order and its items can be kept or undone together.
    return insertkeyed(QStringLiteral("insert into [order] (db, [membership number], "
                                      "[order date],[ordered from]) values(?,?,?,?)"),
                       {state().gDB, textOrNull(memberKey), orderDate, orderedFrom},
                       QStringLiteral("[order]"), false);
}

// The first form that fits is used: supplied with a link, supplied, location without a date,
// location with a date, and plain. Values that the chosen form has no column for are not stored;
// the plain form, for example, leaves out the date, supplier code and description.
QString neworderitem(const QString& orderKey, const QString& itemTypeKey, Db::Currency price,
                     const cTax* tax, const QString& supplyTo, QDateTime& date,
                     const QString& linkKey, const QString& locationKey,
                     const QString& supplierCode, const QString& description)
{
    const QVariant taxText = tax ? QVariant(tax->taxString()) : QVariant();
    // Money travels as Currency; the binder stores it as the database's REAL.
    const QVariant cost = QVariant::fromValue(getdefaultbuy(itemTypeKey));
    // [buy] takes the price given by the caller, while cost takes the item type's [default buy] as
    // it stands now. The two are easily swapped.
    const QVariant buy = QVariant::fromValue(price);
    const QString& db = state().gDB;
    const bool supplied = !supplyTo.isEmpty();
    // Settled before a form is chosen, because both supplied forms store the date. The caller's
    // variable is changed, so further items can be given the same moment.
    if (supplied && isZeroDate(date))
        date = Clock::now();

    QString sql;
    QVariantList params;
    if (supplied && !linkKey.isEmpty()) {
        // Supplied and linked: a period fee for the month of the date.
        const QDate day = date.date();
        sql = QStringLiteral("insert into [order items] (db, [order], [item type],cost, [buy], "
                             "[supply date], linkk, [startdate], description, taxdetail) "
                             "values(?,?,?,?,?,?,?,?,?,?)");
        // For 17 March 2024 the supply date is that day, [startdate] is 1 March 2024 and the
        // description is "Mar 2024", with the month named in the program's default locale. The
        // description passed in is not used. The values must stay in the order of the columns
        // above.
        params = {db,
                  orderKey,
                  itemTypeKey,
                  cost,
                  buy,
                  day,
                  linkKey,
                  QDate(day.year(), day.month(), 1),
                  QLocale().toString(day, QStringLiteral("MMM yyyy")),
                  taxText};
    } else if (supplied) {
        sql = QStringLiteral("insert into [order items] (db, [order], [item type],cost, [buy], "
                             "[supply date], taxdetail) values(?,?,?,?,?,?,?)");
        params = {db, orderKey, itemTypeKey, cost, buy, date.date(), taxText};
    } else if (!locationKey.isEmpty() && isZeroDate(date)) {
        // No supply date is written, so the item can still be counted by countunsupplied, which
        // looks for a Null there.
        sql = QStringLiteral("insert into [order items] (db, [order], [item type],cost,[buy],"
                             "suppliercode,locationk, description, taxdetail) "
                             "values(?,?,?,?,?,?,?,?,?)");
        params = {db,     orderKey,     itemTypeKey, cost,
                  buy,    supplierCode, locationKey, textOrNull(description),
                  taxText};
    } else if (!locationKey.isEmpty()) {
        sql = QStringLiteral("insert into [order items] (db, [order], [item type],cost,[buy],"
                             "[supply date],suppliercode,locationk,description, taxdetail) "
                             "values(?,?,?,?,?,?,?,?,?,?)");
        // A date given with a location is stored as the supply date even though nobody is named in
        // supplyTo, which keeps the item out of countunsupplied.
        params = {db,           orderKey,    itemTypeKey,
                  cost,         buy,         date.date(),
                  supplierCode, locationKey, textOrNull(description),
                  taxText};
    } else {
        sql = QStringLiteral("insert into [order items] (db, [order], [item type],cost, [buy], "
                             "taxdetail) values(?,?,?,?,?,?)");
        params = {db, orderKey, itemTypeKey, cost, buy, taxText};
    }

    const QString key = insertkeyed(sql, params, QStringLiteral("[order items]"), false);
    // Set in a second step because the row is found by its key, which exists only after the
    // insert. The condition on Null keeps a value that is already there from being overwritten.
    if (!key.isEmpty() && supplied) {
        Db::updateRecord(gConn(),
                         QStringLiteral("update [order items] set [supply to]=? where k=? and "
                                        "[supply to] is null"),
                         {supplyTo, key}, QStringLiteral("order item"));
    }
    return key;
}

// A missing item type, a missing price and one that cannot be read as Currency all give 0, so an
// order item can be written in each case.
Db::Currency getdefaultbuy(const QString& itemTypeKey)
{
    const auto value = firstValue(QStringLiteral("select * from [item types] where k=?"),
                                  {itemTypeKey}, QStringLiteral("default buy"));
    return value ? Db::Currency::fromVariant(*value).value_or(Db::Currency()) : Db::Currency();
}

// The member is known only to the order, hence the join. An item stops counting as soon as it has
// a supply date or is cancelled.
qint32 countunsupplied(const QString& itemTypeKey, const QString& memberKey)
{
    const auto count =
        firstValue(QStringLiteral("select count(*) from [order items] INNER JOIN [Order] ON "
                                  "[order items].order = Order.k  where [item type]=? and "
                                  "[supply date] is null and [order items].cancelled is null and  "
                                  "[Membership Number]=?"),
                   {itemTypeKey, memberKey}, {});
    return count ? qint32(count->toLongLong()) : 0;
}

qint32 stockavailable(const QString& itemTypeKey)
{
    const auto avail = firstValue(QStringLiteral("select * from [stock - available] where [k]=?"),
                                  {itemTypeKey}, QStringLiteral("avail"));
    if (!avail || !avail->isValid())
        return 0;
    // Goes through text so that the rounding and range rules of the settings apply: 2.5 on hand
    // counts as 2, and a quantity that is no number or does not fit counts as 0.
    return wholeNumberOf<qint32>(avail->toString()).value_or(0);
}

} // namespace DBCalls
