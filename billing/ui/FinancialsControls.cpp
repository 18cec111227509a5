#include "billing/ui/FinancialsControls.h"

#include "billing/PaymentTotals.h"
#include "billing/TypedNumbers.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <optional>

namespace Financials {

void fillcombosql(QComboBox* combo, const QString& sql, const QString& keyfield,
                  const QString& captionfield, const QVariantList& params)
{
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
    showReadable(control, value.has_value());
    // A text that is no amount stays as typed, for the user to put right.
    if (value && control != exception) {
        const QVariant shown = format.isEmpty()
                                   ? QVariant(TypedNumbers::plainText(*value))
                                   : Db::jetFormat(QVariant::fromValue(*value), format, locale);
        control->setText(shown.toString());
    }
    return value;
}

void showReadable(QLineEdit* box, bool readable)
{
    QPalette palette = box->palette();
    const QColor text = readable ? QApplication::palette(box).color(QPalette::Text)
                                 : QColor::fromRgb(Billing::kChangeShortRgb);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        box->setPalette(palette);
    }
    QFont font = box->font();
    if (font.bold() != !readable) {
        font.setBold(!readable);
        box->setFont(font);
    }
}

bool readable(const NamedBox& named)
{
    const QString text = named.box->text();
    switch (named.reading) {
    case NamedBox::Reading::Money:
        return TypedNumbers::amount(text).has_value();
    case NamedBox::Reading::Whole:
        return TypedNumbers::whole(text).has_value();
    case NamedBox::Reading::LeadingWhole:
        return TypedNumbers::leadingWhole(text).has_value();
    }
    return false;
}

bool readableOrSay(std::initializer_list<NamedBox> boxes, bool say)
{
    for (const NamedBox& named : boxes) {
        if (named.box->isHidden() || readable(named))
            continue;
        if (say) {
            const QString text = named.box->text();
            const QString why = named.reading == NamedBox::Reading::Money
                                    ? TypedNumbers::refusal(named.caption, text)
                                    : TypedNumbers::wholeRefusal(named.caption, text);
            Dialogs::inform(named.caption, why, Dialogs::Icon::Warning);
            const_cast<QLineEdit*>(named.box)->setFocus();
        }
        return false;
    }
    return true;
}

} // namespace Financials
