#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/StockLibraryWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/cformdefault.h"
#include "lists/ui/cWindowDefaults.h"
#include "stock/ui/frmPurchaseOrder.h"

#include <QComboBox>
#include <QList>
#include <QSignalBlocker>
#include <QSplitter>
#include <algorithm>

namespace {

// The lines' share of each splitter until the user moves its bar: three quarters of the width
// beside the notes, 70 per cent of the height over the payments.
constexpr int kPoNotesShareAtFirst = 75;
constexpr int kPoPaymentsShareAtFirst = 70;

void poRefill(QComboBox* combo, cComboData& list)
{
    const bool chosen = combo->currentIndex() >= 0;
    // A refill changes no choice, so nothing of the order counts as edited.
    const QSignalBlocker quiet(combo);
    DataLinks::fillcombodata(combo, list, QStringLiteral("k"), QStringLiteral("name"), false);
    if (!chosen)
        combo->setCurrentIndex(-1);
}

int poStoredShare(const cformdefault* layout, int slot, int atFirst)
{
    const qint32 share = layout ? layout->colwidtharray().value(slot) : 0;
    return share > 0 && share < 100 ? int(share) : atFirst;
}

// The share holds as the window grows or shrinks too.
void poShare(QSplitter* splitter, int share)
{
    splitter->setStretchFactor(0, share);
    splitter->setStretchFactor(1, 100 - share);
    const int length = std::max(
        splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height(), 100);
    splitter->setSizes({length * share / 100, length * (100 - share) / 100});
}

} // namespace

void frmPurchaseOrder::refillvendors()
{
    poRefill(m_cmbVendor, DataLinks::gSuppliers());
}

void frmPurchaseOrder::refillstocklocALL()
{
    poRefill(m_cmbStockLocation, DataLinks::gStockLocationsAll());
}

void frmPurchaseOrder::Form_Activate()
{
    // Of several windows set to one scanner, the one activated last takes its scans.
    if (m_scanner)
        m_scanner->aquire();
    // Suppliers and locations added or renamed elsewhere meanwhile.
    refillvendors();
    refillstocklocALL();
    reloadIfStale();
    if (!m_loading)
        retitle();
    const QString supplier = ComboItems::currentKey(m_cmbVendor);
    for (QWidget* library : WindowFactory::loadedOfKind(StockLibraryKind))
        if (WindowFactory::ifOffered<StockLibraryWindow>(
                library, [&](StockLibraryWindow& window) { window.topSupplier(supplier); }))
            break;
}

void frmPurchaseOrder::restoreSplits()
{
    poShare(m_notesSplit, notesSplitShare());
    poShare(m_panes, paymentsSplitShare());
}

void frmPurchaseOrder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sizes given before the first layout are lost: the bars are placed once the window has its
    // size.
    if (m_splitsPlaced)
        return;
    m_splitsPlaced = true;
    poShare(m_notesSplit, notesSplitShare());
    poShare(m_panes, paymentsSplitShare());
}

int frmPurchaseOrder::notesSplitShare() const
{
    return poStoredShare(savedLayout(), kNotesSplitSlot, kPoNotesShareAtFirst);
}

int frmPurchaseOrder::paymentsSplitShare() const
{
    return poStoredShare(savedLayout(), kPaymentsSplitSlot, kPoPaymentsShareAtFirst);
}

void frmPurchaseOrder::keepSplit(int slot, const QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    const int room = sizes.value(0) + sizes.value(1);
    if (!savedLayout() || room <= 0 || sizes.value(1) <= 0)
        return;
    const int share = std::clamp((sizes.value(0) * 100 + room / 2) / room, 1, 99);
    ListCode::gWinDefaults().colwidth(this, *savedLayout(), slot, share);
}
