// Text written into RTF so that any reader gives it back unchanged.
#pragma once

#include <QByteArray>
#include <QString>

namespace Merge {

// "\", "{" and "}" escaped; characters above 127 as \uN? (each half of a pair on its own);
// line breaks (\n, \r\n, \r) as \line, tabs as \tab; other control characters left out.
// The fallback "?" after \uN assumes a skip count of 1 (\uc1).
QByteArray rtfEscaped(const QString& text);

} // namespace Merge
