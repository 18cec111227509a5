// Reading a cell value as a calendar day, as date editors and the photo alert read it.
#include "platform/grid/GridFormat.h"

#include "platform/db/DateSerial.h"

#include <gtest/gtest.h>

// Puts a table of variants through GridFormat::toDate and checks the day each one gives. A time of
// day is dropped, not rounded: 23:59, and a serial with 0.75 added, both stay on 15 November. A
// value that is no day gives an invalid QDate, and two invalid dates compare equal, so one
// comparison serves every case.
TEST(GridFormat, ToDateReadsDatesTextsAndSerials)
{
    const QDate day(2024, 11, 15);
    struct Case
    {
        const char* what;
        QVariant value;
        QDate date; // invalid: not a date
    };
    const Case cases[] = {
        {"a date", QVariant(day), day},
        {"a date and time", QVariant(QDateTime(day, QTime(23, 59))), day},
        {"ISO text", QVariant(QStringLiteral("2024-11-15")), day},
        {"US text", QVariant(QStringLiteral("11/15/2024 2:00:00 PM")), day},
        {"a serial with a time", QVariant(Db::toSerial(day) + 0.75), day},
        {"a whole-number serial", QVariant(qint64(Db::toSerial(day))), day},
        {"no value", QVariant(), QDate()},
        {"a null", QVariant(QMetaType::fromType<double>()), QDate()},
        {"text that is no date", QVariant(QStringLiteral("soon")), QDate()},
        {"a serial past the year 9999", QVariant(1e9), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GridFormat::toDate(c.value), c.date);
    }
}
