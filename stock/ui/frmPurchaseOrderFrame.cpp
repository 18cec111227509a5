// The purchase order window as one of several open: becoming the active window, and where its
// splitter bars stand.
#include "core/ui/ComboItems.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/StockLibraryWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/cWindowDefaults.h"
#include "stock/ui/PurchaseOrderHeader.h"
#include "stock/ui/PurchaseOrderSplits.h"
#include "stock/ui/frmPurchaseOrder.h"

void frmPurchaseOrder::Form_Activate()
{
    // Of several windows set to one scanner, the one activated last takes its scans.
    if (ScanPicker* scanner = m_commands->scanner())
        scanner->aquire();
    // Suppliers and locations added or renamed elsewhere meanwhile.
    m_header->refill();
    reloadIfStale();
    if (!m_loading)
        retitle();
    const QString supplier = m_header->supplierKey();
    for (QWidget* library : WindowFactory::loadedOfKind(StockLibraryKind))
        if (WindowFactory::ifOffered<StockLibraryWindow>(
                library, [&](StockLibraryWindow& window) { window.topSupplier(supplier); }))
            break;
}

void frmPurchaseOrder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With no size of its own saved yet, the window opens wide enough for every column of its
    // order list: a quantity out of sight is missed.
    if (!m_shownOnce && !ListCode::gWinDefaults().hasStoredSize(this)) {
        const QSize before = size();
        ListCode::fitwindow(*this, *tlstorder());
        if (size() != before)
            ScreenFit::fit(this);
    }
    m_shownOnce = true;
    m_splits->placeOnFirstShow();
}

int frmPurchaseOrder::notesSplitShare() const
{
    return m_splits->notesShare();
}

int frmPurchaseOrder::paymentsSplitShare() const
{
    return m_splits->paymentsShare();
}
