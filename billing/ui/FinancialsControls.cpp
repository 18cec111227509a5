#include "billing/ui/FinancialsControls.h"

#include "billing/TypedNumbers.h"
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace Financials {
namespace {

// Money as the locale writes it: the currency symbol before or after, group separators, a
// sign before or after or parentheses round it.
std::optional<Db::Currency> localeMoney(QString text, const QLocale& locale)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    const auto takeSign = [&](bool atStart) {
        for (const QString& sign : {locale.negativeSign(), QStringLiteral("-")}) {
            if (atStart ? text.startsWith(sign) : text.endsWith(sign)) {
                text = atStart ? text.mid(sign.size()) : text.chopped(sign.size());
                return true;
            }
        }
        for (const QString& sign : {locale.positiveSign(), QStringLiteral("+")}) {
            if (atStart ? text.startsWith(sign) : text.endsWith(sign)) {
                text = atStart ? text.mid(sign.size()) : text.chopped(sign.size());
                return false;
            }
        }
        return false;
    };
    negative = takeSign(true) != negative;
    text = text.trimmed();
    const QString symbol = locale.currencySymbol();
    if (!symbol.isEmpty()) {
        if (text.startsWith(symbol))
            text = text.mid(symbol.size());
        else if (text.endsWith(symbol))
            text.chop(symbol.size());
    }
    text = text.trimmed();
    if (takeSign(true) || takeSign(false))
        negative = !negative;
    text = text.trimmed();
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    const QRegularExpression shape(
        QStringLiteral("^(\\d{1,3}(%1\\d{3})*|\\d+)(%2\\d*)?$|^%2\\d+$")
            .arg(QRegularExpression::escape(group), QRegularExpression::escape(point)));
    if (text.isEmpty() || !shape.match(text).hasMatch())
        return std::nullopt;
    text.remove(group);
    text.replace(point, QStringLiteral("."));
    auto value = Db::Currency::fromString(text);
    if (value && negative)
        *value = -*value;
    return value;
}

} // namespace

void fillcombosql(QComboBox* combo, const QString& sql, const QString& keyfield,
                  const QString& captionfield, const QVariantList& params)
{
    const auto rows = DBCalls::gConn().openRecordset(sql, params);
    for (; !rows->eof(); rows->moveNext())
        ComboItems::addItem(combo, rows->textOr(captionfield, QString()),
                            rows->textOr(keyfield, QString()));
}

Db::Currency getandfixval(QLineEdit* control, const QLineEdit* exception, const QString& format)
{
    const QLocale locale;
    const QString typed = control->text();
    const Db::Currency value =
        localeMoney(typed, locale).value_or(TypedNumbers::leadingAmount(typed));
    if (control != exception) {
        const QVariant shown = format.isEmpty()
                                   ? QVariant(value.toSqlText())
                                   : Db::jetFormat(QVariant::fromValue(value), format, locale);
        control->setText(shown.toString());
    }
    return value;
}

} // namespace Financials
