// What a layout record holds, in the form the layout tests compare: its sort keys as read back
// through getsort, and sizes in whole twips.
#pragma once

#include "lists/cformdefault.h"
#include "platform/base/Twips.h"

#include <QList>
#include <QString>
#include <cmath>
#include <utility>

namespace layouttest {

using Sorts = QList<std::pair<QString, int>>;

inline Sorts sortsOf(const cformdefault& d)
{
    Sorts sorts;
    for (int i = 0; i < d.numsort; ++i) {
        QString name;
        int order = 0;
        d.getsort(i, name, order);
        sorts.append({name, order});
    }
    return sorts;
}

// Pixels as the twips a layout stores.
inline qint32 twips(int pixels)
{
    return qint32(std::lround(Twips::fromPixels(pixels)));
}

} // namespace layouttest
