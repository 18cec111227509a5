/*
 * Fills combos from a query and turns typed amounts into values for the money windows. The two
 * functions are independent and keep no state between calls; each writes straight into the control
 * it is given.
 */
#include "billing/ui/FinancialsControls.h"

#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/TypedBoxes.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <optional>

namespace Financials {

void fillcombosql(QComboBox* combo, const QString& sql, const QString& keyfield,
                  const QString& captionfield, const QVariantList& params)
{
    // A null caption or key is read as an empty string, so its row still gives an item.
    const auto rows = DBCalls::gConn().openRecordset(sql, params);
    for (; !rows->eof(); rows->moveNext())
        ComboItems::addItem(combo, rows->textOr(captionfield, QString()),
                            rows->textOr(keyfield, QString()));
}

std::optional<Db::Currency> getandfixval(QLineEdit* control, const QLineEdit* exception,
                                         const QString& format)
{
    const QLocale locale;
    const std::optional<Db::Currency> value = TypedNumbers::amount(control->text(), locale);
    // Called for both outcomes and for the exception box too, so the control's look follows each
    // reading.
    TypedBoxes::showReadable(control, value.has_value());
    // A text that is no amount stays as typed, for the user to put right.
    if (value && control != exception) {
        // The locale that read the text also writes it, so separators stay in the user's own
        // notation.
        const QVariant shown = format.isEmpty()
                                   ? QVariant(TypedNumbers::plainText(*value))
                                   : Db::jetFormat(QVariant::fromValue(*value), format, locale);
        control->setText(shown.toString());
    }
    return value;
}

} // namespace Financials
