// Writing a class time of the timetable to the database: the row itself, the colours of its
// class and room, which every class time of that class and room shows, its scanner windows and
// its scheduled reports; and the schedule window's removal of an item and ending of a class time.
#pragma once

#include "schedule/ClassReportSchedule.h"
#include "schedule/ScannerWindows.h"
#include "schedule/SchedItem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace ClassTimeStore {

// The columns of a class time its editor writes, as values() gives them.
enum Column
{
    Day,
    StartTime,
    Duration,
    Started,
    LastDate,
    RecurType,
    RecurFreq,
    ClassKey,
    RoomKey,
    Holidays,
    Points,
    ExtraFee
};
QVariantList values(const SchedItem& item);

// A class time as its editor is filled: read from the file when the editor opens, whatever the
// timetable kept, with its columns as stored then (in the order of values()).
struct Loaded
{
    SchedItem item;
    QVariantList stored;
};
// None when the class time is gone (deleted outright or stamped deleted).
std::optional<Loaded> load(const QString& key);

// The class time in the user's words: "Junior on Monday at 6:00 PM".
QString nameOf(const SchedItem& item);

// The colour of the chosen class or room: as the editor's picker read it from the file (Null
// for none, which the picker shows white) and as it is now.
struct ColourEdit
{
    QString key;
    QString name;
    QVariant stored;
    qint32 colour = 0;
};

// What the class-time editor saves: the class time as it holds it now, what it showed once
// filled and what was stored then, the colours, and its lists now and as loaded.
struct Edit
{
    SchedItem item;    // its key "" for a new class time
    QString name = {}; // as shown when filled (nameOf()); the item's own when empty
    QVariantList shown;
    QVariantList stored;
    ColourEdit classColour;
    ColourEdit roomColour;
    QList<ScannerWindows::Row> scanners;
    QList<ScannerWindows::Row> loadedScanners;
    QList<ClassReportSchedule::Row> reports;
    QList<ClassReportSchedule::Row> loadedReports;
};

// Inserts the class time when it has no key yet (then gives it its new key), else writes the
// fields the user changed, each on condition it still holds the value stored when the editor
// was filled; a colour changed is written to its class or room the same way; then the changed
// rows of the scanner windows and reports. One transaction: when a statement fails, or a record
// written was deleted or changed in the same field elsewhere (Db::RecordElsewhereError, naming
// it), nothing is written, the item keeps the key it had, and the error reaches the caller.
void save(Edit& edit);

// Deletes the timetable item of the key: a class time or holiday is stamped deleted, a grading
// event cancelled. Raises, writing nothing, when it is gone already.
void removeItem(SchedItem::Kind kind, const QString& key);

// Makes the lesson on `lastLesson` the class time's last one.
void setLastLesson(const QString& classTimeKey, const QDate& lastLesson);

// Gives every room and class stored without a key its key (database and id), so the editor's
// lists can name them. One transaction.
void keyRoomsAndClasses();

// The colour stored on a class or a room of the key; none when it has none or the key names none.
enum class Colour
{
    Class,
    Room
};
std::optional<qint32> colourOf(Colour owner, const QString& key);

} // namespace ClassTimeStore
