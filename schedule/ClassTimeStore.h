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
#include <optional>

namespace ClassTimeStore {

// Inserts the class time when it has no key yet (then gives it its new key), else rewrites every
// column of the stored class time of its key and stamps `updated`; stores its colours on its
// class and room; then writes the scanner windows and reports under its key. One transaction:
// when a statement fails, or the class time of the key was deleted or changed elsewhere, nothing
// is written, the item keeps the key it had, and the error reaches the caller.
void save(SchedItem& item, const QList<ScannerWindows::Row>& scanners = {},
          const QList<ClassReportSchedule::Row>& reports = {});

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
