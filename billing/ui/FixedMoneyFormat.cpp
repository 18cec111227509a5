#include "billing/ui/FixedMoneyFormat.h"

#include "platform/db/JetFormat.h"

#include <QRegularExpression>

namespace FixedMoneyFormat {

QString text(Db::Currency amount)
{
    return Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("$#,##0.00;($#,##0.00)"),
                         QLocale::c())
        .toString();
}

std::optional<Db::Currency> parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?<open>\\()?\\s*(?<sign>-)?\\s*\\$?\\s*"
        "(?<digits>\\d{1,3}(,\\d{3})+(\\.\\d+)?|\\d+(\\.\\d+)?|\\.\\d+)\\s*(?<close>\\))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch() || match.hasCaptured(u"open") != match.hasCaptured(u"close"))
        return std::nullopt;
    // Parentheses and a minus are two ways of saying the same; both at once say nothing.
    const bool parentheses = match.hasCaptured(u"open");
    const bool minus = match.hasCaptured(u"sign");
    if (parentheses && minus)
        return std::nullopt;
    QString digits = match.captured(u"digits");
    digits.remove(u',');
    std::optional<Db::Currency> value = Db::Currency::fromString(digits);
    if (value && (parentheses || minus))
        value = -*value;
    return value;
}

} // namespace FixedMoneyFormat
