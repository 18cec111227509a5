#include "billing/ui/BillCells.h"

#include "core/TypedNumbers.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"

namespace BillCells {

Db::Currency money(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        if (!value.isValid() || value.isNull())
            return Db::Currency();
        // No amount as it stands: read as text below.
        if (const auto amount = Db::Currency::tryFromVariant(value))
            return *amount;
    }
    // A cell holding text that is no amount has no money in it.
    return TypedNumbers::amount(value.toString()).value_or(Db::Currency());
}

Db::Currency money(const Grid& grid, int row, const QString& key)
{
    return money(grid.value(row, key));
}

} // namespace BillCells
