// Rates as staff type them: "7.5%" is the fraction 0.075, a bare "7.5" is taken as it stands.
#pragma once

#include <QString>

namespace Settings {

// With "%": the number before the first "%" divided by 100; without: the text's number. Each
// is the leading number of its text, 0 when there is none, read with a point in every locale.
double convertPercent(const QString& text);

} // namespace Settings
