/*
 * Moves a class time between a SchedItem and the editor's boxes, in both directions. shownItem()
 * gathers the values that need no checking; read() adds the checked ones and changes its target
 * only when they all pass, while shown() reads the same boxes without refusing and leaves Null
 * where one is unreadable. fill() goes the other way, and its order matters because some steps
 * read back what earlier ones put into the editor.
 */
#include "schedule/ui/ClassTimeForm.h"

#include "core/RoutinesUtil.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClassTimeEditors.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "schedule/ClassTimeStore.h"

#include <limits>
#include <tuple>

namespace ClassTimeForm {
namespace {

// Seconds to whole minutes, halves to even.
qint64 minutesOfSeconds(qint64 seconds)
{
    // 90 seconds leave a rest of 30 on an odd 1 and become 2 minutes; 150 seconds leave 30 on an
    // even 2 and stay 2.
    qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    if (rest > 30 || (rest == 30 && minutes % 2 != 0))
        ++minutes;
    return minutes;
}

// What the boxes hold that needs no checking.
SchedItem shownItem(const ClassTimeFields& dlg)
{
    // Key, duration, points and repeat rule are not set here; the callers that need them add them.
    const ClassTimeFields::Choice location = dlg.location();
    const ClassTimeFields::Choice className = dlg.className();
    const ClassTimeFields::Choice room = dlg.room();
    SchedItem shown;
    shown.description = className.text;
    shown.classk = className.key;
    shown.art = dlg.artKey();
    shown.classcolor = dlg.classColour();
    shown.roomcolor = dlg.roomColour();
    shown.holidays = dlg.observesHolidays();
    shown.dojang = location.key;
    shown.dname = location.text;
    shown.roomname = room.text;
    shown.roomk = room.key;
    shown.start = Routines::timetominutes(dlg.startTime());
    shown.started = dlg.firstDate();
    shown.day = dlg.weekdayKey().toInt();
    shown.extrafee = dlg.feeKey();
    shown.hasend = dlg.hasLastDate();
    if (shown.hasend)
        shown.cancelled = dlg.lastDate();
    return shown;
}

} // namespace

bool read(ClassTimeFields& dlg, SchedItem& item)
{
    if (!dlg.location().inList || !dlg.className().inList || !dlg.room().inList)
        return false;
    int recurtype = 0;
    int recurfreq = 0;
    if (!dlg.getschedule(recurtype, recurfreq))
        return false;
    const TypedNumbers::TypedNumber points = TypedNumbers::read(dlg.pointsText(), kPointValueRule);
    if (!points.readable)
        return false;
    const qint64 minutes = minutesOfSeconds(dlg.durationSeconds());
    // Tested in 64 bits before the value is narrowed to int, and before the item is touched.
    if (minutes < 0 || minutes > std::numeric_limits<int>::max())
        throw talvora::Error(QStringLiteral("A class cannot last %1 minutes.").arg(minutes));
    // Built apart and assigned in one step at the end, so a refusal above leaves the caller's item
    // whole. The key is carried over by hand, since the assignment replaces the entire item.
    SchedItem read = shownItem(dlg);
    read.k = item.k;
    read.duration = int(minutes);
    read.points = points.value.toDouble();
    read.recurtype = recurtype;
    read.recurfreq = recurfreq;
    item = read;
    return true;
}

QVariantList shown(const ClassTimeFields& dlg, std::optional<std::pair<int, int>> repeat)
{
    SchedItem item = shownItem(dlg);
    const qint64 minutes = minutesOfSeconds(dlg.durationSeconds());
    const TypedNumbers::TypedNumber points = TypedNumbers::read(dlg.pointsText(), kPointValueRule);
    if (repeat)
        std::tie(item.recurtype, item.recurfreq) = *repeat;
    QVariantList values = ClassTimeStore::values(item);
    // Written over the list directly, not through the item, so a length too large for the item's
    // int is still shown as it is.
    values[ClassTimeStore::Duration] = minutes;
    values[ClassTimeStore::Points] = points.readable ? points.value.toDouble() : QVariant();
    // The item would otherwise contribute its own default numbers, which could pass for a rule the
    // user chose.
    if (!repeat)
        values[ClassTimeStore::RecurType] = values[ClassTimeStore::RecurFreq] = QVariant();
    return values;
}

QString shownName(const ClassTimeFields& dlg)
{
    return ClassTimeStore::nameOf(shownItem(dlg));
}

void fill(ClassTimeEditor& editor, SchedItem& record, QWidget* owner)
{
    // The editor takes seconds as an int, so the longest length accepted is 35791394 minutes, or
    // 2147483640 seconds. The product is formed in 64 bits here so that the test itself cannot
    // overflow.
    if (record.duration < 0 || qint64(record.duration) * 60 > std::numeric_limits<qint32>::max())
        throw talvora::Error(QStringLiteral("The class \"%1\" cannot be opened: it lasts %2 "
                                            "minutes, more than the editor can show. Correct "
                                            "its length in the database first.")
                                 .arg(record.description)
                                 .arg(record.duration));
    editor.setClassTimeKey(record.k);
    editor.initScanners();
    editor.initReports();
    editor.setArtKey(record.art);
    editor.setLocationKey(record.dojang);
    editor.setClass(record.classk, record.description);
    // Without a valid first date the class starts today, and the weekday is replaced to match. Qt
    // numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the others alone.
    if (!record.started.isValid()) {
        record.started = Clock::today();
        record.day = record.started.dayOfWeek() % 7;
    }
    editor.setWeekdayKey(QString::number(record.day));
    // A new class time has no stored colour yet: the bar takes the class chosen in the editor.
    editor.setIntervalColour(editor.itsnew() ? editor.classColour() : record.classcolor);
    editor.setRoomKey(record.roomk);
    // Written into the record as well as the box, so the caller's copy holds the same default.
    if (editor.itsnew())
        record.holidays = true;
    editor.setObservesHolidays(record.holidays);
    editor.setStartTime(Routines::minutestotime(record.start));
    editor.setDurationSeconds(record.duration * 60);
    editor.setPointsText(QString::number(record.points));
    // Start and length are read back from the editor, so both must have been set by now.
    editor.changeinterval(editor.cstart(), editor.cdur());
    editor.setFirstDate(record.started);
    editor.setLastDate(record.hasend, record.cancelled);
    editor.setRepeat(record.recurtype, record.recurfreq);
    if (!record.extrafee.isEmpty())
        editor.setFeeKey(record.extrafee);
    editor.setSrcForm(owner);
    editor.retrievelimits();
}

} // namespace ClassTimeForm
