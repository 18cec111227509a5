// The scanner windows of a class time: for each scan device, the minutes around the class start
// in which a scan on it checks the member in to that class. Two class times that meet on one
// date may not hold the same minute on one device; this finds where they would, and writes a
// class time's windows.
#pragma once

#include "core/TypedNumbers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <limits>
#include <optional>

namespace Db {
class Connection;
}

namespace ScannerWindows {

// How a class time repeats, as stored: kind 0 weekly every `freq` weeks; kind 1 monthly, by a
// week code (`freq` -1 to -5) or every `freq` months on the start date's day.
struct Repeat
{
    int kind = 0;
    int freq = 1;
    QDate start;
    QDate end = {}; // the last class; invalid when there is none
};

// The same weekday in the week of the next month the code names (-1 first .. -4 fourth,
// -5 or below the last).
void nextWeekOfMonthDate(QDate& date, int weekCode);

// The date of the next lesson. Every step moves the date on by at least a week or a month,
// whatever count is stored, so that a walk over the dates always ends.
void nextLesson(QDate& date, int kind, int freq);

// The first date on which both class times have a lesson, walking from their first dates; none
// once either passes its last class (1 January 2050 when it has none).
std::optional<QDate> findSharedDate(const Repeat& mine, const Repeat& other);

// Whether two class times on the same weekday meet without walking the dates: this one is
// weekly, the other weekly or monthly by week code, and one of them meets every week.
bool clashesAtOnce(int kind, int freq, int weekday, int otherKind, int otherFreq, int otherDay);

// Minutes after midnight as "h:mm AM", wrapping over midnight.
QString timeText(int minutes);

// The class time being edited, as the clash check sees it.
struct ClassTime
{
    QString k; // "" while new
    Repeat repeat;
    int weekday = 0;
};

// Another class time's window on the device that would hold a minute of this one.
struct Clash
{
    QString classTimeKey;
    int from = 0;
    int to = 0;
};

// The first window of another live class time on the device that overlaps [from, to) and whose
// class time meets this one on some date.
std::optional<Clash> findClash(Db::Connection& conn, const QString& deviceKey,
                               const ClassTime& mine, int from, int to);

// "Northside 6:00 PM Junior class on Monday in 'Hall 1' (scanning from 5:45 PM to 6:30 PM)";
// "" when the class time is not found.
QString clashDescription(Db::Connection& conn, const QString& classTimeKey, int from, int to);

// One device's row of the editor: its key, whether it is ticked and the minutes as typed, the
// device's name, and whether the class time had a window on it when the editor loaded it.
struct Row
{
    QString deviceKey;
    bool use = false;
    QString before;
    QString duration;
    QString deviceName = {};
    bool stored = false;
};

// Writes the windows of a stored class time that differ from `loaded`, the rows as the editor
// loaded them: a device ticked here gets a window, or its stored one the fields changed here; a
// device unticked here keeps its minutes with `use` off. Each on condition its window is still
// as loaded: one made, deleted or changed in the same field elsewhere is refused
// (Db::RecordElsewhereError naming the device), and nothing is written.
void saveRows(Db::Connection& conn, const QString& classTimeKey, const QList<Row>& rows,
              const QList<Row>& loaded = {});

// The minutes a typed cell holds: the whole number it begins with ("15 min" is 15), none below
// 0; a blank cell is 0.
inline const TypedNumbers::NumberRule kMinutesRule =
    TypedNumbers::NumberRule::leadingCount(0, std::numeric_limits<qint32>::max(), false);
// The minutes of a cell its rule reads; 0 for any other text.
int minutesOf(const QString& text);

} // namespace ScannerWindows
