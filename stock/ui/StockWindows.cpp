/*
 * Gives WindowFactory one creator for each stock window kind, so callers can open these windows by
 * kind without including their classes.
 */
#include "stock/ui/StockWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "stock/ui/dlgspecorder.h"
#include "stock/ui/frmItemEdit.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "stock/ui/frmStockLibrary.h"
#include "stock/ui/frmSupplier.h"
#include "stock/ui/frmSuppliers.h"

namespace Stock {

void registerWindows()
{
    // Registering builds nothing: each lambda makes a new window, with no parent given, when the
    // factory calls it.
    WindowFactory::registerKind(StockLibraryKind, [] { return new frmStockLibrary; });
    WindowFactory::registerKind(PurchaseOrderKind, [] { return new frmPurchaseOrder; });
    WindowFactory::registerKind(SupplierKind, [] { return new frmSupplier; });
    WindowFactory::registerKind(StockItemKind, [] { return new frmItemEdit; });
    WindowFactory::registerKind(SizePickerKind, [] { return new dlgspecorder; });
    WindowFactory::registerKind(SuppliersKind, [] { return new frmSuppliers; });
}

} // namespace Stock
