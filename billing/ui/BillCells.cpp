#include "billing/ui/BillCells.h"

#include "billing/PaymentTotals.h"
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
    return Billing::amountvalue(value.toString());
}

Db::Currency money(const Grid& grid, int row, const QString& key)
{
    return money(grid.value(row, key));
}

} // namespace BillCells
