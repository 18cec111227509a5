// A record window is titled from what its record holds; a part still blank on a new record reads
// "New <thing>", so that a title never stands bare (a lone change mark, or no title at all).
#pragma once

#include <QString>

namespace RecordTitle {

inline QString partOrNew(const QString& part, const QString& thing)
{
    return part.trimmed().isEmpty() ? QStringLiteral("New ") + thing : part;
}

} // namespace RecordTitle
