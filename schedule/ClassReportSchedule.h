// The reports a class time has produced before it meets: which report, whether the schedule is
// in force, how many minutes before the start, and whether it is printed or shown.
#pragma once

#include <QList>
#include <QString>

namespace ClassReportSchedule {

// The output codes and the texts the staff choose them by.
inline const QString kDefaultPrinter = QStringLiteral("default");
inline const QString kScreen = QStringLiteral("screen");

// One scheduled report as the editor holds it; `k` is "" until it is stored.
struct Row
{
    QString k;
    QString reportKey;
    bool active = true;
    QString minutesBefore; // as typed
    QString output;
    bool removed = false;
};

// Writes the class time's rows in one transaction: a new row is inserted (a removed one is
// dropped), a removed stored row is stamped deleted, and a stored row gets the fields that
// differ from its row in `loaded`, the rows as the editor loaded them, each on condition it is as
// loaded. A row deleted or changed in the same field elsewhere is refused (Db::RecordElsewhereError
// naming its report), and nothing is written.
void save(const QString& classTimeKey, const QList<Row>& rows, const QList<Row>& loaded);

} // namespace ClassReportSchedule
