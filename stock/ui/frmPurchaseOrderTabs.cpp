/*
 * Runs the tabs of the order window, where a single receive pane with its grid serves both the
 * Receive tab and the delivery days. Each of those pages carries a mark; choosing a page moves the
 * pane onto it and hides the rows filed under the other marks. tabs_init must come first, as it
 * marks the Receive page and keeps the quantity caption. Qt deletes children with their parent, so
 * the pane is taken off a page before that page is deleted.
 */
#include "core/ui/EventGuard.h"
#include "lists/IconTheme.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// The filter mark of the rows a tab shows; none for the Order tab.
const char* const kPoTabMark = "poTabMark";

// A missing page or mark gives -1, which tabs_Click takes as having no receive rows to show.
int poTabMark(const QWidget* page)
{
    const QVariant mark = page ? page->property(kPoTabMark) : QVariant();
    return mark.isValid() ? mark.toInt() : -1;
}

// The window's tab pictures: the order's lines, and a day's delivery; Receive has none.
QIcon poTabIcon(bool delivery)
{
    return IconTheme::icon(delivery ? QStringLiteral("crate") : QStringLiteral("clipboard"));
}

} // namespace

void frmPurchaseOrder::tabs_init()
{
    m_tabs->setTabIcon(m_tabs->indexOf(m_tlstorder), poTabIcon(false));
    m_receivePage->setProperty(kPoTabMark, Stock::PoSave::kReceiving);
    // Kept because showReceiveTab overwrites the caption on delivery days and needs it back for
    // Receive.
    m_qtyCaption = receiveLines().allLevels().column(Stock::PoLines::Qty).caption();
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { EventGuard::run([&] { tabs_Click(index); }); });
}

void frmPurchaseOrder::adddeliverytabs()
{
    // The mark is remembered rather than the index: with the second day showing it is
    // kFirstDeliveryMark + 1, which finds that day's tab again after the rebuild.
    const int shownMark = poTabMark(m_tabs->currentWidget());
    {
        // Otherwise removing and adding tabs would run tabs_Click on a half-built set.
        const QSignalBlocker quiet(m_tabs);
        // Backwards, so that a removal does not shift the pages still to be visited.
        for (int index = m_tabs->count() - 1; index >= 0; --index) {
            QWidget* page = m_tabs->widget(index);
            if (poTabMark(page) < Stock::PoSave::kFirstDeliveryMark)
                continue;
            if (m_receivePane->parentWidget() == page) {
                m_receivePane->hide();
                m_receivePane->setParent(this);
            }
            m_tabs->removeTab(index);
            delete page;
        }
        for (int day = 0; day < m_deliveryDays.size(); ++day) {
            const QDate date = m_deliveryDays.at(day);
            auto* page = new QWidget(m_tabs);
            page->setObjectName(date.toString(QStringLiteral("yyyyMMdd")));
            // The mark is the day's place in m_deliveryDays, and showReceiveTab subtracts it again
            // to find the date; a changed list therefore needs its tabs rebuilt.
            page->setProperty(kPoTabMark, Stock::PoSave::kFirstDeliveryMark + day);
            new QHBoxLayout(page);
            page->layout()->setContentsMargins(0, 0, 0, 0);
            m_tabs->addTab(page, poTabIcon(true), QLocale().toString(date, QLocale::ShortFormat));
        }
    }
    int show = -1;
    for (int index = 0; index < m_tabs->count() && show < 0; ++index)
        if (poTabMark(m_tabs->widget(index)) == shownMark)
            show = index;
    // A day that is gone falls back to Receive, and without that tab to the first one.
    if (show < 0 && m_receivePage)
        show = m_tabs->indexOf(m_receivePage);
    if (show < 0)
        show = 0;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(show);
    // Called by hand because the signal is blocked, and Qt would send none anyway if the index
    // stayed the same.
    tabs_Click(show);
}

void frmPurchaseOrder::tabs_Click(int index)
{
    const int mark = poTabMark(m_tabs->widget(index));
    if (mark >= 0)
        showReceiveTab(mark);
}

void frmPurchaseOrder::showReceiveTab(int mark)
{
    QWidget* page = nullptr;
    for (int index = 0; index < m_tabs->count() && !page; ++index)
        if (poTabMark(m_tabs->widget(index)) == mark)
            page = m_tabs->widget(index);
    if (!page)
        return;
    // Adding the pane to this layout also takes it away from the page it was on.
    if (m_receivePane->parentWidget() != page) {
        page->layout()->addWidget(m_receivePane);
        m_receivePane->show();
    }
    Grid& list = receiveLines();
    // With the second of three days chosen, the receiving rows and days one and three are hidden.
    list.setFilterHidden(Stock::PoSave::kReceiving, mark != Stock::PoSave::kReceiving);
    for (int day = 0; day < m_deliveryDays.size(); ++day)
        list.setFilterHidden(Stock::PoSave::kFirstDeliveryMark + day,
                             mark != Stock::PoSave::kFirstDeliveryMark + day);
    const bool delivery = mark >= Stock::PoSave::kFirstDeliveryMark;
    GridLevel& level = list.allLevels();
    level.column(Stock::PoLines::Qty).setCaption(delivery ? tr("Rcvd") : m_qtyCaption);
    level.column(Stock::PoLines::Rcvd).setVisible(!delivery && issent);
    // The calendar shows the day; only the Receive tab's pick sets the receive date.
    m_showingDelivery = delivery;
    const QDate day =
        delivery ? m_deliveryDays.at(mark - Stock::PoSave::kFirstDeliveryMark) : m_receiveDate;
    if (day.isValid()) {
        // Moving the calendar by code must not count as the user picking a date.
        const QSignalBlocker quiet(m_ddate);
        m_ddate->setSelectedDate(day);
        m_ddate->setCurrentPage(day.year(), day.month());
    }
    list.refresh();
}

void frmPurchaseOrder::addReceiveTab()
{
    // Does nothing once removeReceiveTab has deleted the page, as it is not created again here.
    if (!m_receivePage || m_tabs->indexOf(m_receivePage) >= 0)
        return;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->insertTab(1, m_receivePage, tr("&Receive"));
}

void frmPurchaseOrder::removeReceiveTab()
{
    if (!m_receivePage)
        return;
    const QSignalBlocker quiet(m_tabs);
    // The pane goes back to the window even if a day's page holds it; the closing tabs_Click puts
    // it on the current page if that has a mark.
    m_receivePane->hide();
    m_receivePane->setParent(this);
    m_tabs->removeTab(m_tabs->indexOf(m_receivePage));
    delete m_receivePage;
    m_receivePage = nullptr;
    tabs_Click(m_tabs->currentIndex());
}
