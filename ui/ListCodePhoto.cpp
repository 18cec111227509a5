/*
 * Tells whether a photo's date lies more than gPhotoExpires days before today, with any date it
 * can't read counting as not expired.
 */
#include "ui/ListCodePhoto.h"

#include "core/DBCalls.h"
#include "core/clock/Clock.h"
#include "platform/db/DateSerial.h"

#include <QDate>
#include <QDateTime>
#include <exception>

namespace ListCode {
namespace {
QDate dateOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString: {
        const auto serial = Db::serialFromText(value.toString());
        return serial ? Db::dateFromSerial(*serial) : QDate();
    }
    default:
        break;
    }
    // Numbers and other remaining types are read as a date serial; a failed conversion gives an
    // invalid date.
    bool ok = false;
    const double serial = value.toDouble(&ok);
    return ok ? Db::dateFromSerial(serial) : QDate();
}
} // namespace

bool photoexpired(const QVariant& date)
{
    if (!date.isValid() || date.isNull())
        return false;
    try {
        const QDate day = dateOf(date);
        if (!day.isValid())
            return false;
        const int expires = DBCalls::settings().gPhotoExpires;
        // A setting below 1 turns expiry off. With 30, a photo 30 days old is still current and
        // one 31 days old has expired.
        return expires >= 1 && day.daysTo(Clock::today()) > expires;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ListCode
