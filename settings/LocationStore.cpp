/*
 * Reads and writes a location together with its rooms, its classes and its display rows. An editor
 * first takes load() and loadRows(), which keep the stored values, and later hands them back to
 * save() with what is now on screen. save() runs in one transaction and stores the location first,
 * because new rooms and classes need its key. Rows with a key are compared with their loaded state
 * and updated, rows without one are inserted. The field tables and the value lists are matched by
 * position, so their orders must agree.
 */
#include "settings/LocationStore.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QVariant>

namespace LocationStore {
namespace {

// A box's text as stored: trimmed, Null when nothing is left.
QVariant storedText(const QString& text)
{
    // A box holding only spaces is stored as Null, and " Main St " as "Main St".
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Each pair holds a column and the label that goes with it. The order is shared with
// detailValues(), which saveLocation() matches by index: a column added here needs its value at
// the same place there.
const Db::RecordFields& locationFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("dojangs"),
        QStringLiteral("k"),
        QStringLiteral("location"),
        QStringLiteral("Dojang"),
        {{QStringLiteral("Dojang"), QStringLiteral("Name")},
         {QStringLiteral("Venue"), QStringLiteral("Venue")},
         {QStringLiteral("[Street Address]"), QStringLiteral("Street Address")},
         {QStringLiteral("suburb"), QStringLiteral("Suburb")},
         {QStringLiteral("[state]"), QStringLiteral("State")},
         {QStringLiteral("country"), QStringLiteral("Country")},
         {QStringLiteral("postcode"), QStringLiteral("Postcode")},
         {QStringLiteral("phone"), QStringLiteral("Phone")},
         {QStringLiteral("fax"), QStringLiteral("Fax")},
         {QStringLiteral("instructor"), QStringLiteral("Instructor")},
         {QStringLiteral("active"), QStringLiteral("Active")}}};
    return fields;
}

// Same order as locationFields() and as the columns of the insert in saveLocation(). `active` goes
// in as a plain flag, the others through storedText().
QVariantList detailValues(const Details& d)
{
    return {storedText(d.name),
            storedText(d.venue),
            storedText(d.street),
            storedText(d.suburb),
            storedText(d.state),
            storedText(d.country),
            storedText(d.postcode),
            storedText(d.phone),
            storedText(d.fax),
            storedText(d.instructorKey),
            d.active};
}

// Returns the key the location is stored under: the given one after an update, a new one after an
// insert. save() uses it for the rooms, the classes and the display row.
QString saveLocation(Db::Connection& conn, const QString& key, const Db::LoadedRecord& loaded,
                     const Details& details)
{
    QVariantList values = detailValues(details);
    if (!key.isEmpty()) {
        QVariantMap byColumn;
        const auto& fields = locationFields().fields;
        // Pairs column and value by index: fields[3] is suburb and values[3] the trimmed suburb.
        for (size_t i = 0; i < fields.size(); ++i)
            byColumn.insert(fields[i].first, values[qsizetype(i)]);
        loaded.save(conn, byColumn);
        return key;
    }
    // The insert names db before the eleven detail columns, so its value goes in front to make up
    // the twelve placeholders.
    values.prepend(DBCalls::gDB());
    return DBCalls::insertkeyed(
        QStringLiteral("insert into dojangs (db,Dojang,Venue,[Street Address],suburb,[state],"
                       "country,postcode,phone,fax,instructor,active) "
                       "values(?,?,?,?,?,?,?,?,?,?,?,?)"),
        values, QStringLiteral("dojangs"), true);
}

// The order of the columns is the one roomValues() returns its values in.
const Db::RecordFields& roomFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("rooms"),
        QStringLiteral("k"),
        QStringLiteral("room"),
        QStringLiteral("room"),
        {{QStringLiteral("room"), QStringLiteral("Name")},
         {QStringLiteral("color"), QStringLiteral("Colour")},
         {QStringLiteral("rent"), QStringLiteral("Rental Rate/Hr")}}};
    return fields;
}

// The order of the columns is the one classValues() returns its values in.
const Db::RecordFields& classFields()
{
    static const Db::RecordFields fields{QStringLiteral("classes"),
                                         QStringLiteral("k"),
                                         QStringLiteral("class"),
                                         QStringLiteral("description"),
                                         {{QStringLiteral("art"), QStringLiteral("Style")},
                                          {QStringLiteral("description"), QStringLiteral("Name")},
                                          {QStringLiteral("color"), QStringLiteral("Colour")},
                                          {QStringLiteral("active"), QStringLiteral("Active")}}};
    return fields;
}

// The row's fields now and as shown, with the stored ones as the conditions: written when the
// user changed any; a row left as it was shown is not written at all.
void updateRow(Db::Connection& conn, const Db::LoadedRecord& stored, const QVariantList& now,
               const QVariantList& shown, const Db::RecordFields& fields)
{
    // Each edit carries the stored value and the new one, while `shown` holds what the editor
    // displayed. All of them run in the order of `fields`.
    std::vector<Db::FieldEdit> edits;
    for (size_t i = 0; i < fields.fields.size(); ++i) {
        const auto& [column, label] = fields.fields[i];
        edits.push_back({column, label, stored.value(column), now.value(qsizetype(i))});
    }
    if (!Db::editedFields(edits, shown).empty())
        Db::updateEdited(conn, stored.record(), edits, shown);
}

// Finds the loaded state of a row by its key, null when there is none. The pointer leads into the
// caller's vector, so it holds only as long as that vector is unchanged.
template <class Row>
const std::pair<Row, Db::LoadedRecord>*
loadedRow(const std::vector<std::pair<Row, Db::LoadedRecord>>& rows, const QString& key)
{
    for (const auto& row : rows) {
        if (row.first.key == key)
            return &row;
    }
    return nullptr;
}

// Used for both the current and the loaded room, so that updateRow() compares like with like. The
// order must follow roomFields().
QVariantList roomValues(const Room& room)
{
    return {room.name, room.colour, room.rent};
}

// Serves the current and the loaded class alike, in the order of classFields().
QVariantList classValues(const Class& c)
{
    return {c.artKey, c.name, c.colour, c.active};
}

// A room without a key is inserted under `locationKey` and its new key returned. A room with one
// is updated against its loaded state and keeps its key; its link to the location is not written
// again.
QString saveRoom(Db::Connection& conn, const QString& locationKey, const Room& room,
                 const LoadedRows& loaded)
{
    if (!room.key.isEmpty()) {
        const auto* was = loadedRow(loaded.rooms, room.key);
        // Without the loaded values there is nothing to compare with or to set as conditions. The
        // exception leaves save() before its commit, so what was written before it is not kept
        // either.
        if (!was)
            throw Db::DbError(QStringLiteral("A room of this location was not loaded, so "
                                             "nothing was saved."));
        updateRow(conn, was->second, roomValues(room), roomValues(was->first), roomFields());
        return room.key;
    }
    return DBCalls::insertkeyed(QStringLiteral("Insert into rooms (db, dojang, room, color, rent) "
                                               "values (?,?,?,?,?)"),
                                {DBCalls::gDB(), locationKey, room.name, room.colour, room.rent},
                                QStringLiteral("rooms"), true);
}

// Follows the same course as saveRoom(), with the class columns.
QString saveClass(Db::Connection& conn, const QString& locationKey, const Class& c,
                  const LoadedRows& loaded)
{
    if (!c.key.isEmpty()) {
        const auto* was = loadedRow(loaded.classes, c.key);
        if (!was)
            throw Db::DbError(QStringLiteral("A class of this location was not loaded, so "
                                             "nothing was saved."));
        updateRow(conn, was->second, classValues(c), classValues(was->first), classFields());
        return c.key;
    }
    return DBCalls::insertkeyed(
        QStringLiteral("Insert into classes (db, dojang, art, description, color, active) "
                       "values (?,?,?,?,?,?)"),
        {DBCalls::gDB(), locationKey, c.artKey, c.name, c.colour, c.active},
        QStringLiteral("classes"), true);
}

// The user's pair is added only when missing, so saving twice keeps one row.
bool saveDisplay(Db::Connection& conn, const QString& locationKey, bool display,
                 const QString& userKey)
{
    // Switching the display off removes the location's rows for all members, not just this user's.
    // The result is true only if there was a row to remove.
    if (!display)
        return conn.execute(QStringLiteral("delete from [Instructor Display] where dojang=?"),
                            {locationKey}) > 0;
    const auto present = conn.openRecordset(
        QStringLiteral("select * from [Instructor Display] where instructor=? and dojang=?"),
        {userKey, locationKey});
    // The pair is there already, so nothing changes and the caller is told that no refill is
    // needed.
    if (!present->eof())
        return false;
    return conn.execute(QStringLiteral("insert into [Instructor Display](instructor,dojang) "
                                       "values (?,?)"),
                        {userKey, locationKey}) > 0;
}

} // namespace

// Call this when the editor has been filled and before the user changes anything: the rooms and
// classes passed in become the "shown" side of the later comparison, and the fields read here the
// stored side.
LoadedRows loadRows(const std::vector<Room>& rooms, const std::vector<Class>& classes)
{
    Db::Connection& conn = DBCalls::gConn();
    LoadedRows loaded;
    for (const Room& room : rooms) {
        // A room without a key has no row to read. saveRoom() inserts it and never looks it up.
        if (!room.key.isEmpty())
            loaded.rooms.emplace_back(room, Db::LoadedRecord::read(conn, roomFields(), room.key));
    }
    for (const Class& c : classes) {
        if (!c.key.isEmpty())
            loaded.classes.emplace_back(c, Db::LoadedRecord::read(conn, classFields(), c.key));
    }
    return loaded;
}

Db::LoadedRecord load(const QString& locationKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), locationFields(), locationKey);
}

// The initialisers follow the order of the members of Details, so a member added there needs its
// column at the same place here.
Details details(const Db::LoadedRecord& location)
{
    const auto text = [&](const char* column) { return location.text(QLatin1String(column)); };
    // The column names must be spelled as in locationFields(), brackets included.
    return {text("Dojang"),
            text("Venue"),
            text("[Street Address]"),
            text("suburb"),
            text("[state]"),
            text("country"),
            text("postcode"),
            text("phone"),
            text("fax"),
            text("instructor"),
            location.isStored() ? location.value(QStringLiteral("active")).toLongLong() != 0
                                : true};
}

// The keys are returned in the order of `rooms` and `classes`, so the caller can give new rows
// their keys by position: with a stored room "7" and a new one, roomKeys[0] is "7" and roomKeys[1]
// the inserted key.
Saved save(const QString& locationKey, const Db::LoadedRecord& loaded, const Details& details,
           const std::vector<Room>& rooms, const std::vector<Class>& classes,
           const LoadedRows& loadedRows, bool display, const QString& userKey)
{
    Db::Connection& conn = DBCalls::gConn();
    // Opened before the first write, so an exception from any step below leaves the block without
    // reaching the commit.
    Db::Transaction transaction(conn);
    Routines::savepostcode(conn, details.suburb, details.state, details.country, details.postcode);
    Saved saved;
    // Must come before the rooms and classes: for a new location `locationKey` is empty, and only
    // the returned key can link them.
    saved.locationKey = saveLocation(conn, locationKey, loaded, details);
    for (const Room& room : rooms)
        saved.roomKeys.push_back(saveRoom(conn, saved.locationKey, room, loadedRows));
    for (const Class& c : classes)
        saved.classKeys.push_back(saveClass(conn, saved.locationKey, c, loadedRows));
    // A user without a member row (no login) has no pair to add.
    if (!display || !userKey.isEmpty())
        saved.displayChanged = saveDisplay(conn, saved.locationKey, display, userKey);
    transaction.commit();
    return saved;
}

// One row of any member is enough; the current user plays no part.
bool displayed(const QString& locationKey)
{
    return !DBCalls::gConn()
                .openRecordset(QStringLiteral("select * from [Instructor Display] where dojang=?"),
                               {locationKey})
                ->eof();
}

bool exists(const QString& locationKey)
{
    return Db::isLive(DBCalls::gConn(), QStringLiteral("dojangs"), QStringLiteral("k"),
                      locationKey);
}

} // namespace LocationStore
