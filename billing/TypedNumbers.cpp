#include "billing/TypedNumbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace TypedNumbers {
namespace {

qint32 roundedWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value); // the default rounding is half to even
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(rounded, low, high));
}

// The leading number in plain form, "" when the text begins with none.
QString leadingText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::optional<Db::Currency> amount(const QString& text)
{
    const QLocale locale;
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    const auto takeSign = [&] {
        if (t.startsWith(locale.negativeSign()) || t.startsWith(u'-')) {
            negative = !negative;
            t = t.mid(1).trimmed();
        } else if (t.startsWith(u'+')) {
            t = t.mid(1).trimmed();
        }
    };
    takeSign();
    const QString symbol = locale.currencySymbol();
    if (!symbol.isEmpty() && t.startsWith(symbol)) {
        t = t.mid(symbol.size()).trimmed();
        takeSign();
    } else if (!symbol.isEmpty() && t.endsWith(symbol)) {
        t = t.left(t.size() - symbol.size()).trimmed();
    }
    if (t.isEmpty())
        return std::nullopt;
    t.remove(locale.groupSeparator());
    t.replace(locale.decimalPoint(), QStringLiteral("."));
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        return std::nullopt; // a second sign
    std::optional<Db::Currency> value = Db::Currency::fromString(t);
    if (value && negative)
        value = -*value;
    return value;
}

Db::Currency amountOrLeading(const QString& text)
{
    if (const auto typed = amount(text))
        return *typed;
    return Db::Currency::fromString(leadingText(text)).value_or(Db::Currency());
}

Db::Currency leadingAmount(const QString& text)
{
    return Db::Currency::fromString(leadingText(text)).value_or(Db::Currency());
}

qint32 whole(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? roundedWhole(value) : 0;
}

qint32 leadingWhole(const QString& text)
{
    const QString number = leadingText(text);
    return number.isEmpty() ? 0 : roundedWhole(number.toDouble());
}

QString plainText(Db::Currency amount)
{
    QString text = amount.toSqlText();
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

} // namespace TypedNumbers
