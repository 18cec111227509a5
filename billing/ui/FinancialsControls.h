// Two helpers of the money windows: a combo filled with key and caption pairs from a query,
// and an amount read from a text box and shown back in the display format.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <QVariantList>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;

namespace Financials {

// Adds one item per row of the query (its caption field as text, its key field as key), in
// the query's order, after the items the combo already has.
void fillcombosql(QComboBox* combo, const QString& sql, const QString& keyfield,
                  const QString& captionfield, const QVariantList& params = {});

// The amount typed in the control, read as every money box is (TypedNumbers::amount). A text
// that is no amount is shown so (showReadable) and gives no value. Otherwise the control's text
// is rewritten in the format ("Currency"; "" for a plain number) unless it is the exception, the
// box the user is typing in.
std::optional<Db::Currency> getandfixval(QLineEdit* control, const QLineEdit* exception,
                                         const QString& format);

// The look of a money box: as usual, or bold red while its text is no amount, as a short
// change is shown.
void showReadable(QLineEdit* box, bool readable);

// A box the user types a number into, with the caption beside it and how it is read.
struct NamedBox
{
    enum class Reading
    {
        Money,
        Whole,
        LeadingWhole
    }; // TypedNumbers' amount, whole, leadingWhole
    const QLineEdit* box;
    QString caption;
    Reading reading = Reading::Money;
};
// Whether the box's text reads as its kind of number.
bool readable(const NamedBox& named);
// True when every box shown reads; otherwise, when `say`, the first that does not is named to
// the user with what to type, and takes the focus.
bool readableOrSay(std::initializer_list<NamedBox> boxes, bool say = true);

} // namespace Financials
