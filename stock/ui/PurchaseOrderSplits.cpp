/*
 * Keeps the two splitters of an order window at percentage shares, so a stored layout suits a
 * window of any size. Shares are read from the form's layout, or from the defaults below, and a
 * moved handle writes its new share back to its slot.
 */
#include "stock/ui/PurchaseOrderSplits.h"

#include "lists/cformdefault.h"
#include "lists/ui/cWindowDefaults.h"

#include <QList>
#include <QSplitter>
#include <algorithm>

namespace {

constexpr int kPoNotesShareAtFirst = 75;
constexpr int kPoPaymentsShareAtFirst = 70;

int poStoredShare(const cformdefault* layout, int slot, int atFirst)
{
    // With no layout, or a stored value outside 1 to 99, the default share is used.
    const qint32 share = layout ? layout->colwidtharray().value(slot) : 0;
    return share > 0 && share < 100 ? int(share) : atFirst;
}

// The share holds as the window grows or shrinks too.
void poShare(QSplitter* splitter, int share)
{
    splitter->setStretchFactor(0, share);
    splitter->setStretchFactor(1, 100 - share);
    // At least 100, so a splitter that has no size yet still gets usable proportions. A length of
    // 800 with share 75 gives 600 and 200.
    const int length = std::max(
        splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height(), 100);
    splitter->setSizes({length * share / 100, length * (100 - share) / 100});
}

} // namespace

PoSplits::PoSplits(QWidget* window, QSplitter* notes, QSplitter* payments,
                   std::function<cformdefault*()> layout)
    : QObject(window), m_window(window), m_notes(notes), m_payments(payments),
      m_layout(std::move(layout))
{
    connect(m_notes, &QSplitter::splitterMoved, this, [this] { keep(kNotesSlot, m_notes); });
    connect(m_payments, &QSplitter::splitterMoved, this,
            [this] { keep(kPaymentsSlot, m_payments); });
}

int PoSplits::notesShare() const
{
    return poStoredShare(m_layout(), kNotesSlot, kPoNotesShareAtFirst);
}

int PoSplits::paymentsShare() const
{
    return poStoredShare(m_layout(), kPaymentsSlot, kPoPaymentsShareAtFirst);
}

void PoSplits::place()
{
    poShare(m_notes, notesShare());
    poShare(m_payments, paymentsShare());
}

void PoSplits::placeOnFirstShow()
{
    if (m_placed)
        return;
    // Once only, so showing the window again does not undo a handle the user has moved.
    m_placed = true;
    place();
}

void PoSplits::keep(int slot, const QSplitter* splitter)
{
    const QList<int> sizes = splitter->sizes();
    const int room = sizes.value(0) + sizes.value(1);
    cformdefault* layout = m_layout();
    // A second pane dragged shut is not recorded, so the last share stays stored.
    if (!layout || room <= 0 || sizes.value(1) <= 0)
        return;
    // Rounded to the nearest percent: 601 and 199 give 60500 / 800, which is 75. The clamp stays
    // within what poStoredShare accepts.
    const int share = std::clamp((sizes.value(0) * 100 + room / 2) / room, 1, 99);
    ListCode::gWinDefaults().colwidth(m_window, *layout, slot, share);
}
