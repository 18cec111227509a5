/*
 * Answers two requests of the query panel: entering a moment for a condition, and reporting an
 * error. An edited moment is stored twice in the row, as a serial number for the query and as
 * readable text for display, at the same index in both lists.
 */
#include "reports/ui/QueryPanelEvents.h"

#include "core/Dialogs.h"
#include "platform/base/LogCategories.h"
#include "platform/db/DateSerial.h"
#include "platform/db/JetFormat.h"
#include "platform/querypanel/Query.h"
#include "reports/ui/dlgDateTimeEditor.h"

#include <QGuiApplication>
#include <QLocale>

namespace QueryPanelEvents {

void editDateTimeValue(QueryPanel::QueryNode& row, int valueIndex, QWidget* owner)
{
    QDateTime initial;
    bool numeric = false;
    // Read in the C locale, so the decimal point of the stored text is understood whatever the
    // user's regional settings are.
    const double serial = valueIndex < row.values.size()
                              ? QLocale::c().toDouble(row.values[valueIndex], &numeric)
                              : 0;
    if (numeric && serial > 0)
        initial = Db::fromSerial(serial);
    const QDateTime chosen = dlgDateTimeEditor::askDateTime(owner, initial);
    if (!chosen.isValid() || chosen == initial)
        return;
    // Both lists are padded with empty strings up to the index: an index of 1 on an empty list
    // adds two entries before the assignment.
    while (row.values.size() <= valueIndex)
        row.values << QString();
    while (row.captions.size() <= valueIndex)
        row.captions << QString();
    row.values[valueIndex] = Db::jetNumberText(Db::toSerial(chosen));
    row.captions[valueIndex] = Db::jetFormat(chosen, QStringLiteral("Long Date")).toString() +
                               QLatin1Char(' ') +
                               Db::jetFormat(chosen, QStringLiteral("Long Time")).toString();
}

void reportPanelError(int code, const QString& message)
{
    if (code == 1)
        return;
    qCWarning(lcReports).noquote() << "query panel error" << code << message;
    Dialogs::inform(QGuiApplication::applicationDisplayName(),
                    QString::number(code) + QLatin1Char(':') + message);
}

} // namespace QueryPanelEvents
