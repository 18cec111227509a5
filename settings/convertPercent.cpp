/*
 * Reads a typed rate as a number; a text beginning with "%" gives 0, as nothing precedes the sign.
 */
#include "settings/convertPercent.h"

#include "core/TypedNumbers.h"

namespace Settings {

double convertPercent(const QString& text)
{
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent < 0)
        return TypedNumbers::leadingNumber(text);
    return TypedNumbers::leadingNumber(text.left(percent)) / 100.0;
}

} // namespace Settings
