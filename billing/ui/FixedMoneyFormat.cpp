/*
 * Writes an amount as dollar text and reads such text back, with the formatting, the parsing and
 * the refusal message tied to set locales instead of the user's.
 */
#include "billing/ui/FixedMoneyFormat.h"

#include "core/TypedNumbers.h"
#include "platform/db/JetFormat.h"

namespace FixedMoneyFormat {

QString text(Db::Currency amount)
{
    // The part after the semicolon is for negative amounts: -1234.5 becomes ($1,234.50).
    return Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("$#,##0.00;($#,##0.00)"),
                         QLocale::c())
        .toString();
}

namespace {

QLocale fixedMoneyLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

std::optional<Db::Currency> parse(const QString& text)
{
    // Read as every money box reads, in the one form this box shows.
    const TypedNumbers::TypedAmount typed = TypedNumbers::readAmount(text, fixedMoneyLocale());
    // Blank text ends here as well, so callers can tell it from a typed zero.
    if (typed.status != TypedNumbers::TypedAmount::Status::Amount)
        return std::nullopt;
    return typed.value;
}

QString refusal(const QString& caption, const QString& text)
{
    return TypedNumbers::refusalAt(TypedNumbers::boxPlace(caption), text,
                                   TypedNumbers::NumberRule::money(), fixedMoneyLocale());
}

} // namespace FixedMoneyFormat
