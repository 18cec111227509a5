#include "members/OrderListRepeats.h"

namespace OrderListRepeats {
namespace {

bool sameKind(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

bool repeats(const Previous& previous, const QVariant& item, const QVariant& kind)
{
    if (!sameKind(previous.kind, kind))
        return false;
    if (item.isNull())
        return true;
    // Keys compare as the database compares them: without regard to case.
    return item.toString().compare(previous.item, Qt::CaseInsensitive) == 0;
}

Previous listed(const QVariant& item, const QVariant& kind)
{
    return {item.isNull() ? QString() : item.toString(), kind};
}

} // namespace OrderListRepeats
