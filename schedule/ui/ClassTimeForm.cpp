#include "schedule/ui/ClassTimeForm.h"

#include "core/RoutinesUtil.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClassTimeEditors.h"
#include "platform/base/Error.h"
#include "schedule/ClassTimeStore.h"

#include <limits>

namespace ClassTimeForm {
namespace {

// Seconds to whole minutes, halves to even.
qint64 minutesOfSeconds(qint64 seconds)
{
    qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    if (rest > 30 || (rest == 30 && minutes % 2 != 0))
        ++minutes;
    return minutes;
}

} // namespace

bool read(ClassTimeFields& dlg, SchedItem& item)
{
    const ClassTimeFields::Choice location = dlg.location();
    const ClassTimeFields::Choice className = dlg.className();
    const ClassTimeFields::Choice room = dlg.room();
    if (!location.inList || !className.inList || !room.inList)
        return false;
    int recurtype = 0;
    int recurfreq = 0;
    if (!dlg.getschedule(recurtype, recurfreq))
        return false;
    const TypedNumbers::TypedNumber points = TypedNumbers::read(dlg.pointsText(), kPointValueRule);
    if (!points.readable)
        return false;
    const qint64 minutes = minutesOfSeconds(dlg.durationSeconds());
    if (minutes < 0 || minutes > std::numeric_limits<int>::max())
        throw talvora::Error(QStringLiteral("A class cannot last %1 minutes.").arg(minutes));
    SchedItem read;
    read.k = item.k;
    read.description = className.text;
    read.classk = className.key;
    read.art = dlg.artKey();
    read.classcolor = dlg.classColour();
    read.roomcolor = dlg.roomColour();
    read.holidays = dlg.observesHolidays();
    read.dojang = location.key;
    read.dname = location.text;
    read.roomname = room.text;
    read.roomk = room.key;
    read.start = Routines::timetominutes(dlg.startTime());
    read.duration = int(minutes);
    read.points = points.value.toDouble();
    read.started = dlg.firstDate();
    read.day = dlg.weekdayKey().toInt();
    read.extrafee = dlg.feeKey();
    read.hasend = dlg.hasLastDate();
    if (read.hasend)
        read.cancelled = dlg.lastDate();
    read.recurtype = recurtype;
    read.recurfreq = recurfreq;
    item = read;
    return true;
}

} // namespace ClassTimeForm
