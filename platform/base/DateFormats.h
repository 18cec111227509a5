// The program's two ways of writing a date, set once from the user's date conventions: the
// short one in numbers (date boxes and "Short Date" cells) and the long one that spells the
// month out. Until they are set, the platform's own formats stand.
#pragma once

#include <QLocale>
#include <QString>

namespace DateFormats {

// Qt date patterns: "dd/MM/yyyy" and "d MMM yyyy".
void set(const QString& shortPattern, const QString& longPattern);
void clear();

// Empty while nothing is set.
const QString& shortPattern();
const QString& longPattern();

// The short pattern, or while none is set the locale's short date with a four-digit year.
QString shortPatternFor(const QLocale& locale = QLocale());

} // namespace DateFormats
