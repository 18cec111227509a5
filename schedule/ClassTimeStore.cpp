/*
 * Loads, saves and removes class times, together with the scanners, scheduled reports and colours
 * edited alongside them. load reads the item and its raw column values in one transaction, and
 * those values later serve save as the conditions of its update. The two are matched by position,
 * so values and kClassTimeColumns must keep the same order. save settles the class time's key
 * first, because the scanner and report rows are stored under it, and commits everything together.
 * Removing an item stamps its row and leaves it in the table.
 */
#include "schedule/ClassTimeStore.h"

#include "core/DBCalls.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/Scheduling.h"
#include "schedule/ScheduleWeek.h"

#include <QStringList>
#include <QVariant>

namespace ClassTimeStore {
namespace {

// Used for the insert and in values() alike, so a class time without a fee is written and compared
// as Null, not as an empty string.
QVariant nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The columns values() gives, with their names on screen.
const std::pair<const char*, const char*> kClassTimeColumns[] = {
    {"[day]", "Day"},
    {"[start time]", "Start Time"},
    {"duration", "Duration"},
    {"started", "Date of First Class"},
    {"cancelled", "Date of Last Class"},
    {"recurtype", "Repeat"},
    {"recurfreq", "Repeat"},
    {"[class]", "Class"},
    {"roomk", "Room"},
    {"holidays", "Observe Holidays"},
    {"points", "Point Value"},
    {"extrafee", "Class Fee"},
};

Db::EditedRecord classTimeRecord(const QString& key, const QString& name)
{
    return {QStringLiteral("classtimes"), QStringLiteral("k"), key, QStringLiteral("class time"),
            name};
}

// Returns the key of the new row, under which save stores the scanners and reports. The values are
// bound by position and must follow the column list.
QString insertClassTime(const SchedItem& item)
{
    // Without an end the date left in item.cancelled is ignored and Null is stored.
    const QVariant lastDate = item.hasend ? QVariant(item.cancelled) : QVariant();
    return DBCalls::insertkeyed(
        QStringLiteral("insert into classtimes (db, [day], [start time], duration, started, "
                       "cancelled, recurtype, recurfreq, [class], roomk, holidays, points, "
                       "extrafee) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {DBCalls::gDB(), item.day, item.start, item.duration, item.started, lastDate,
         item.recurtype, item.recurfreq, item.classk, item.roomk, item.holidays, item.points,
         nullWhenEmpty(item.extrafee)},
        QStringLiteral("classtimes"), true);
}

// The fields of the stored class time the user changed; checks it is still there when none.
void updateClassTime(Db::Connection& conn, const Edit& edit)
{
    const QVariantList now = values(edit.item);
    std::vector<Db::FieldEdit> fields;
    // Index 0 pairs [day] with item.day, index 4 pairs cancelled with the last date, and so on.
    // QList::value gives an invalid QVariant past the end, so a list that is too short raises no
    // error here.
    for (size_t i = 0; i < std::size(kClassTimeColumns); ++i)
        fields.push_back({QLatin1String(kClassTimeColumns[i].first),
                          QLatin1String(kClassTimeColumns[i].second),
                          edit.stored.value(qsizetype(i)), now.value(qsizetype(i))});
    // Prefers the name carried by the edit; the one built from the item reflects the edited day
    // and time, not the stored ones.
    const QString name = edit.name.isEmpty() ? nameOf(edit.item) : edit.name;
    // The updated stamp is written only when updateEdited returns more than 0.
    if (Db::updateEdited(conn, classTimeRecord(edit.item.k, name), fields, edit.shown) > 0)
        Db::updateRecord(conn, QStringLiteral("update classtimes set updated=now() where k=?"),
                         {edit.item.k}, QStringLiteral("class time"));
}

// A colour the user changed, written to its class or room on condition it is as the picker
// read it.
void updateColour(Db::Connection& conn, const ColourEdit& colour, Colour owner)
{
    // A class or room with no colour counts as white. If the user leaves it white, the comparison
    // below finds no change and the Null stays in the table.
    const qint32 shown = colour.stored.isNull() ? 0xffffff : colour.stored.toInt();
    // An empty key means there is no class or room row to write to.
    if (colour.key.isEmpty() || colour.colour == shown)
        return;
    const bool room = owner == Colour::Room;
    const Db::EditedRecord record{
        room ? QStringLiteral("rooms") : QStringLiteral("classes"), QStringLiteral("k"), colour.key,
        room ? QStringLiteral("room") : QStringLiteral("class"), colour.name};
    // Both readings are handed over: the stored value, which may be Null, and the colour that
    // stood for it on screen.
    Db::updateEdited(
        conn, record,
        {{QStringLiteral("color"), QStringLiteral("Colour"), colour.stored, colour.colour}},
        {shown});
    if (room)
        Db::updateRecord(conn, QStringLiteral("update rooms set updated=now() where k=?"),
                         {colour.key}, QStringLiteral("room"));
    else
        Db::updateRecord(conn, QStringLiteral("update classes set updated=now() where k=?"),
                         {colour.key}, QStringLiteral("class"));
}

} // namespace

// The order is that of kClassTimeColumns, which load also uses to read the stored values. Moving
// or adding an entry here needs the same change there, or updateClassTime would compare one column
// with another's value.
QVariantList values(const SchedItem& item)
{
    return {item.day,
            item.start,
            item.duration,
            item.started,
            item.hasend ? QVariant(item.cancelled) : QVariant(),
            item.recurtype,
            item.recurfreq,
            item.classk,
            item.roomk,
            item.holidays,
            item.points,
            nullWhenEmpty(item.extrafee)};
}

std::optional<Loaded> load(const QString& key)
{
    Db::Connection& conn = DBCalls::gConn();
    // One reading: what the editor shows and the conditions of its save are the same state.
    Db::Transaction reading(conn);
    // An unknown key returns before the commit, which loses nothing as only reads have been made.
    std::optional<SchedItem> item = ScheduleWeek::classTime(key);
    if (!item)
        return std::nullopt;
    QStringList columns;
    for (const auto& column : kClassTimeColumns)
        columns << QLatin1String(column.first);
    Loaded loaded{*item, Db::storedFields(conn, classTimeRecord(key, {}), columns)};
    reading.commit();
    return loaded;
}

// The three texts go into one arg call, which fills all places in a single pass, so a "%2" inside
// a description is left as it is.
QString nameOf(const SchedItem& item)
{
    return QStringLiteral("%1 on %2 at %3")
        .arg(item.description, Scheduling::weekdayName(item.day),
             ScannerWindows::timeText(item.start));
}

void save(Edit& edit)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    // The key of a new class time stays in this local until the commit.
    QString key = edit.item.k;
    if (key.isEmpty())
        key = insertClassTime(edit.item);
    else
        updateClassTime(conn, edit);
    updateColour(conn, edit.classColour, Colour::Class);
    updateColour(conn, edit.roomColour, Colour::Room);
    // Must come after the insert or update above, since for a new class time `key` is empty until
    // then.
    ScannerWindows::saveRows(conn, key, edit.scanners, edit.loadedScanners);
    ClassReportSchedule::save(key, edit.reports, edit.loadedReports);
    transaction.commit();
    // Set only once the commit has gone through. If the save throws, a new item still has an empty
    // key, and saving it again inserts it rather than updating a row that does not exist.
    edit.item.k = key;
}

// Each kind takes one update statement, which touches only a row not yet stamped. A grading event
// is marked in cancelled, the other two in deleted.
void removeItem(SchedItem::Kind kind, const QString& key)
{
    Db::Connection& conn = DBCalls::gConn();
    switch (kind) {
    case SchedItem::GradingEvent:
        Db::updateRecord(conn,
                         QStringLiteral("update [grading calendar] set updated=now(), "
                                        "cancelled=now() where k=? and cancelled is null"),
                         {key}, QStringLiteral("grading event"));
        return;
    case SchedItem::Holiday:
        Db::updateRecord(conn,
                         QStringLiteral("update tagdays set updated=now(), deleted=now() where "
                                        "k=? and deleted is null"),
                         {key}, QStringLiteral("holiday"));
        return;
    // Leaves the switch for the class time update after it, while the other kinds have already
    // returned.
    case SchedItem::ClassTime:
        break;
    }
    Db::updateRecord(conn,
                     QStringLiteral("update classtimes set updated=now(), deleted=now() where "
                                    "k=? and deleted is null"),
                     {key}, QStringLiteral("class time"));
}

// For a class time, cancelled holds the date of its last class, so the row stays live and deleted
// is not touched. The date replaces whatever was there, without the check against loaded values
// that save makes.
void setLastLesson(const QString& classTimeKey, const QDate& lastLesson)
{
    Db::updateRecord(
        DBCalls::gConn(),
        QStringLiteral("update classtimes set updated=now(), cancelled=? where k=? and deleted "
                       "is null"),
        {lastLesson, classTimeKey}, QStringLiteral("class time"));
}

// Gives rows without a key one made of db and id: db 3 and id 17 become "3.17". Rows that have a
// key are left alone, so a repeated call does not change them.
void keyRoomsAndClasses()
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("update rooms set k=db & '.' & id where k is null"));
    conn.execute(QStringLiteral("update classes set k=db & '.' & id where k is null"));
    transaction.commit();
}

std::optional<qint32> colourOf(Colour owner, const QString& key)
{
    auto rs = DBCalls::gConn().openRecordset(
        owner == Colour::Room ? QStringLiteral("select color from rooms where k=?")
                              : QStringLiteral("select color from classes where k=?"),
        {key});
    if (rs->eof())
        return std::nullopt;
    // A missing row and a colour that does not convert to an integer both give nullopt, so the
    // caller cannot tell them apart.
    bool ok = false;
    const qint32 colour = rs->value(0).toInt(&ok);
    return ok ? std::optional<qint32>(colour) : std::nullopt;
}

} // namespace ClassTimeStore
