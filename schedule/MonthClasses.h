// The classes a month attendance window offers for a location, art and month.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

class cComboData;

namespace Attendance {

struct MonthClass
{
    QString key;
    QString description;
};

// The described classes of the location and art with a class time that started before the
// month after and did not end before this month, by description, then key. Read through the
// shared class lookup list, which keeps the query for its other readers. Errors reach the
// caller.
std::vector<MonthClass> monthClasses(cComboData& classes, const QDate& month,
                                     const QString& location, const QString& art);

} // namespace Attendance
