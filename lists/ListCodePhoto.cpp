#include "lists/ListCodePhoto.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/grid/GridFormat.h"

#include <QDate>
#include <exception>

namespace ListCode {

bool photoexpired(const QVariant& date)
{
    if (!date.isValid() || date.isNull())
        return false;
    try {
        const QDate day = GridFormat::toDate(date);
        if (!day.isValid())
            return false;
        const int expires = DBCalls::settings().gPhotoExpires;
        return expires >= 1 && day.daysTo(Clock::today()) > expires;
    } catch (const talvora::Error&) {
        // Asked at every repaint of a row: a date that is no date is simply not expired.
        return false;
    }
}

} // namespace ListCode
