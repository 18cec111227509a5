// Two helpers of the money windows: a combo filled with key and caption pairs from a query,
// and an amount read from a text box and shown back in the display format.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <QVariantList>
#include <optional>

class QComboBox;
class QLineEdit;

namespace Financials {

// Adds one item per row of the query (its caption field as text, its key field as key), in
// the query's order, after the items the combo already has.
void fillcombosql(QComboBox* combo, const QString& sql, const QString& keyfield,
                  const QString& captionfield, const QVariantList& params = {});

// The amount typed in the control, read as every money box is (TypedNumbers::amount). A text
// that is no amount is shown so (TypedBoxes::showReadable) and gives no value. Otherwise the
// control's text is rewritten in the format ("Currency"; "" for a plain number) unless it is the
// exception, the box the user is typing in.
std::optional<Db::Currency> getandfixval(QLineEdit* control, const QLineEdit* exception,
                                         const QString& format);

} // namespace Financials
