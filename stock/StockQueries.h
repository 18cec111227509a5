// The stock items' saved parameter queries, registered once at start-up.
#pragma once

#include <QString>

namespace Stock {

// The live sizes of a size group (thesizegroup), each with the live item of a family
// (thefamily) made in it, when there is one.
inline const QString itemsAndSizesQuery = QStringLiteral("itemsandsizes");

void registerQueries();

} // namespace Stock
