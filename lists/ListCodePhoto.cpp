#include "lists/ListCodePhoto.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/grid/GridFormat.h"

#include <QDate>

namespace ListCode {

bool photoexpired(const QVariant& date)
{
    if (!date.isValid() || date.isNull())
        return false;
    // Asked at every repaint of a row: a date that is no date is simply not expired.
    const QDate day = GridFormat::toDate(date);
    if (!day.isValid())
        return false;
    const int expires = DBCalls::settings().gPhotoExpires;
    return expires >= 1 && day.daysTo(Clock::today()) > expires;
}

} // namespace ListCode
