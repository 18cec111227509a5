/*
 * Passes size-row requests on to the grid with the catalogue they should come from, and tells open
 * stock libraries to rebuild.
 */
#include "stock/ui/StockLists.h"

#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/grid/ui/GridView.h"
#include "stock/Stock.h"

namespace Stock {

void fillsizerow(GridView& list, SizeCache& cache, int row, int childIndex)
{
    SizeSource source;
    // The list's object name decides: "tlstIcons" keeps SizeSource's defaults, so renaming that
    // control changes the catalogue.
    if (list.objectName() != QLatin1String("tlstIcons")) {
        source.library = false;
        if (const SupplierWindow* supplier = WindowFactory::offerOf(SupplierKind, list.window()))
            source.supplierKey = supplier->reuseKey();
    }
    fillsizerow(list.grid(), cache, row, childIndex, source);
}

int updatehierarchyall()
{
    return WindowFactory::broadcast<ItemTreeListener>(
        [](ItemTreeListener& library) { library.updatehierarchy(); });
}

} // namespace Stock
