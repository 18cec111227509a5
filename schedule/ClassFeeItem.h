// What one fee brought due by an attendance puts on the member's bill before any family
// discount: the item type, the description, the period it pays for and its price.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace Attendance {

// One row of the fee queries.
struct FeeRow
{
    Db::Currency price;
    std::optional<int> frequency; // none: a lesson fee whose item type is in linkk
    QString itemk;
    QString linkk;
    QString name;
    int duration = 0; // minutes of the lesson
};

struct ClassFeeItem
{
    QString itemType;
    QString description;
    QDate start, end;   // the period, end being its first day after; invalid when none
    QVariant link;      // Null for a lesson fee of the class time
    QVariant classTime; // the class time of a per-lesson charge, else Null
    Db::Currency price;
};

// Lesson fees (no frequency, 3, 4 and 5) carry the class time and the lesson date; period fees
// a day (6), the week from Sunday (7), the month (1), quarter (9), half year (10) or year (11)
// around the lesson; 3 and 4 are priced per 30 and per 60 minutes of the lesson; any other code
// comes with an empty description and no period.
ClassFeeItem classFeeItem(const FeeRow& row, const QString& classTime, const QDate& lesson);

} // namespace Attendance
