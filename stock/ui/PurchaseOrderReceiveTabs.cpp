/*
 * Shows one calendar and one receive list on whichever tab is current, Receive or a delivery day,
 * by moving the pane that holds them from page to page. All rows live in the one list, each
 * delivery row under its day's filter mark, and showing a tab hides every mark but its own.
 * fillDeliveries loads the rows and days, then adddeliverytabs rebuilds the tabs to match; the two
 * belong together in that order. Each tab change ends in showReceiveTab, which also sets captions,
 * calendar and sizes.
 */
#include "stock/ui/PurchaseOrderReceiveTabs.h"

#include "core/ui/EventGuard.h"
#include "core/ui/ScreenFit.h"
#include "lists/IconTheme.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/ui/PurchaseOrderLines.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextCharFormat>
#include <algorithm>

namespace {

const QColor kBeforeSentTint(255, 200, 200);
// The filter mark of the rows a tab shows; none for the Order tab.
const char* const kPoTabMark = "poTabMark";

// The -1 for a null page or one without a mark lies below the marks in use, so tabClicked passes
// over the Order tab.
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

PoReceiveTabs::PoReceiveTabs(QWidget* window, QTabWidget* tabs, const DatePicker* sentDate)
    : QObject(window), m_tabs(tabs), m_sentDate(sentDate)
{
    // Only a sent, open order shows its Receive tab.
    m_receivePage = new QWidget(window);
    // Until addReceiveTab puts it among the tabs, the page is a plain child of the window and
    // would otherwise be drawn on top of it.
    m_receivePage->hide();
    m_receivePage->setObjectName(QStringLiteral("Receive"));
    m_receivePage->setProperty(kPoTabMark, Stock::PoSave::kReceiving);
    auto* pageLayout = new QHBoxLayout(m_receivePage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // Calendar and list sit in a pane of their own, so that one change of parent moves both.
    m_receivePane = new QWidget(m_receivePage);
    auto* receiveLayout = new QHBoxLayout(m_receivePane);
    m_calendar = new QCalendarWidget(m_receivePane);
    DayCalendar::pickOnly(m_calendar);
    m_calendar->setObjectName(QStringLiteral("ddate"));
    // Its whole month, the six rows of weeks: squeezed, it shows three weeks and no scroll bar.
    m_calendar->setMinimumHeight(m_calendar->sizeHint().height());
    m_view = new GridView(m_receivePane);
    m_view->setObjectName(QStringLiteral("tlstRecvd"));
    receiveLayout->addWidget(m_calendar);
    receiveLayout->addWidget(m_view, 1);
    m_view->installEventFilter(this);
    pageLayout->addWidget(m_receivePane);
    if (m_tabs->count() > 0)
        m_tabs->setTabIcon(0, poTabIcon(false));
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { EventGuard::run([&] { tabClicked(index); }); });
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this,
            [this] { EventGuard::run([&] { limitreceivedate(); }); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        EventGuard::run([&] {
            // A delivery tab's calendar only shows its day.
            if (m_showingDelivery)
                return;
            // The limit comes first, so the date kept is never before a valid sent date. With the
            // order sent on the 12th, a click on the 9th moves the selection to the 12th; that
            // raises this signal again, which then finds nothing to correct.
            limitreceivedate();
            m_receiveDate = m_calendar->selectedDate();
        });
    });
}

Grid& PoReceiveTabs::receiveLines() const
{
    return m_view->grid();
}

QDate PoReceiveTabs::receiveDate() const
{
    return m_receiveDate;
}

bool PoReceiveTabs::showsReceivePage() const
{
    return m_receivePage && m_tabs->currentWidget() == m_receivePage;
}

void PoReceiveTabs::showReceivePage()
{
    if (m_receivePage)
        m_tabs->setCurrentWidget(m_receivePage);
}

// The rows must come sorted by day, since a day is compared only with the last one added. Rows of
// 3, 3 and 5 March give two days, the first two rows sharing kFirstDeliveryMark and the third
// getting the next mark. The list is emptied first, so rows being entered have to be added after
// this call.
void PoReceiveTabs::fillDeliveries(Db::Recordset& rows, bool sent, bool closed)
{
    m_sent = sent;
    Grid& list = receiveLines();
    list.clear();
    m_days.clear();
    for (; !rows.eof(); rows.moveNext()) {
        const QDate day = rows.dateValue(QStringLiteral("Supply Date")).date();
        if (m_days.isEmpty() || m_days.last() != day)
            m_days << day;
        const int mark = Stock::PoSave::kFirstDeliveryMark + int(m_days.size()) - 1;
        // What came that day, its cost and its value.
        const int received = int(rows.longValue(QStringLiteral("qty")));
        const int row =
            Stock::PoLines::repopulate_setrow(list, rows, received, received, {sent, closed});
        list.setFilterValue(row, mark);
        list.setFilterHidden(mark, true);
    }
}

void PoReceiveTabs::adddeliverytabs()
{
    // Read before the tabs are rebuilt, since removing pages changes the current one.
    const int shownMark = poTabMark(m_tabs->currentWidget());
    {
        // Adding and removing tabs changes the current index, and tabClicked would then run on a
        // half-built set of tabs.
        const QSignalBlocker quiet(m_tabs);
        // Backwards, because removing a tab shifts the ones after it down.
        for (int index = m_tabs->count() - 1; index >= 0; --index) {
            QWidget* page = m_tabs->widget(index);
            if (poTabMark(page) < Stock::PoSave::kFirstDeliveryMark)
                continue;
            // The shared pane is moved out first; deleting the page would delete the calendar and
            // the list along with it.
            if (m_receivePane->parentWidget() == page) {
                m_receivePane->hide();
                m_receivePane->setParent(m_tabs->window());
            }
            // QTabWidget only lets go of the page here, so it is deleted separately.
            m_tabs->removeTab(index);
            delete page;
        }
        for (int day = 0; day < m_days.size(); ++day) {
            const QDate date = m_days.at(day);
            auto* page = new QWidget(m_tabs);
            page->setObjectName(date.toString(QStringLiteral("yyyyMMdd")));
            page->setProperty(kPoTabMark, Stock::PoSave::kFirstDeliveryMark + day);
            new QHBoxLayout(page);
            page->layout()->setContentsMargins(0, 0, 0, 0);
            m_tabs->addTab(page, poTabIcon(true),
                           Db::jetFormat(date, QStringLiteral("Short Date")).toString());
        }
    }
    // The tab with the earlier mark wins, then Receive if it is among the tabs, then the first
    // tab. A mark stands for a day's place in m_days, not for its date.
    int show = -1;
    for (int index = 0; index < m_tabs->count() && show < 0; ++index)
        if (poTabMark(m_tabs->widget(index)) == shownMark)
            show = index;
    if (show < 0 && m_receivePage)
        show = m_tabs->indexOf(m_receivePage);
    if (show < 0)
        show = 0;
    // The index is set silently and tabClicked called by hand, so the pane is placed exactly once,
    // even when the index did not change.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(show);
    tabClicked(show);
}

void PoReceiveTabs::tabClicked(int index)
{
    const int mark = poTabMark(m_tabs->widget(index));
    if (mark >= 0)
        showReceiveTab(mark);
}

void PoReceiveTabs::showReceiveTab(int mark)
{
    QWidget* page = nullptr;
    for (int index = 0; index < m_tabs->count() && !page; ++index)
        if (poTabMark(m_tabs->widget(index)) == mark)
            page = m_tabs->widget(index);
    if (!page)
        return;
    // Adding the pane to this page's layout takes it off its former page. It may have been hidden
    // when that page was removed, hence the show.
    if (m_receivePane->parentWidget() != page) {
        page->layout()->addWidget(m_receivePane);
        m_receivePane->show();
    }
    Grid& list = receiveLines();
    GridLevel& level = list.allLevels();
    // The list's own quantity caption is kept the first time, before a delivery tab replaces it
    // with "Rcvd".
    if (m_qtyCaption.isEmpty())
        m_qtyCaption = level.column(Stock::PoLines::Qty).caption();
    list.setFilterHidden(Stock::PoSave::kReceiving, mark != Stock::PoSave::kReceiving);
    for (int day = 0; day < m_days.size(); ++day)
        list.setFilterHidden(Stock::PoSave::kFirstDeliveryMark + day,
                             mark != Stock::PoSave::kFirstDeliveryMark + day);
    const bool delivery = mark >= Stock::PoSave::kFirstDeliveryMark;
    level.column(Stock::PoLines::Qty).setCaption(delivery ? tr("Rcvd") : m_qtyCaption);
    level.column(Stock::PoLines::Rcvd).setVisible(!delivery && m_sent);
    // The calendar shows the day; only the Receive tab's pick sets the receive date.
    m_showingDelivery = delivery;
    // The mark less kFirstDeliveryMark is the index into m_days, so the tabs must have been built
    // from the present days.
    const QDate day =
        delivery ? m_days.at(mark - Stock::PoSave::kFirstDeliveryMark) : m_receiveDate;
    if (day.isValid()) {
        // Without the blocker, the page change would run limitreceivedate, which could move the
        // calendar off the day being shown.
        const QSignalBlocker quiet(m_calendar);
        m_calendar->setSelectedDate(day);
        m_calendar->setCurrentPage(day.year(), day.month());
    }
    // A window with no size of its own yet grows, once, to show the receive list beside its
    // calendar with the item's name whole, as it did for the order list when it opened.
    QWidget* window = m_tabs->window();
    if (!m_windowFitted && window->isVisible() && !ListCode::gWinDefaults().hasStoredSize(window)) {
        m_windowFitted = true;
        // fitItemColumn may have narrowed the column already, so its full width is put back before
        // the window is measured against the list.
        if (m_itemTwips > 0)
            level.column(Stock::PoLines::Name).setWidth(m_itemTwips);
        const QSize before = window->size();
        ListCode::fitwindow(*window, *m_view);
        if (window->size() != before)
            ScreenFit::fit(window);
    }
    // A window shorter than the calendar's month asks grows to it, and stays on the screen.
    if (window->isVisible()) {
        const int least = window->minimumSizeHint().height();
        if (window->height() < least)
            window->resize(window->width(), least);
        ScreenFit::fit(window);
    }
    // Done after the resizing above, so the item column is fitted to the room that is finally
    // there.
    fitItemColumn();
    list.refresh();
}

bool PoReceiveTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        EventGuard::run([&] { fitItemColumn(); });
    return QObject::eventFilter(watched, event);
}

void PoReceiveTabs::fitItemColumn()
{
    GridLevel& level = receiveLines().allLevels();
    // The list has no item column until its columns have been set up, and a resize can arrive
    // before that.
    if (level.columnCount() <= Stock::PoLines::Name)
        return;
    GridColumn& item = level.column(Stock::PoLines::Name);
    // Taken once, before the first narrowing, and used from then on as the widest the column may
    // grow.
    if (m_itemTwips <= 0)
        m_itemTwips = int(item.width());
    int others = 0;
    for (int c = 0; c < level.columnCount(); ++c) {
        if (c != Stock::PoLines::Name && level.column(c).isVisible())
            others += Twips::toPixels(level.column(c).width());
    }
    // Room for a scroll bar is set aside whether or not one shows, so its appearing does not cover
    // the last column.
    const int scrollBar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    const int room = m_view->width() - 2 * m_view->frameWidth() - scrollBar - others;
    constexpr double kItemFloorTwips = 1200;
    // At 15 twips a pixel the floor is 80 pixels. With a full width of 200, a room of 40 gives 80,
    // 150 gives 150 and 300 gives 200. The inner max keeps the upper bound from falling below the
    // floor, which std::clamp does not allow.
    const int pixels =
        std::clamp(room, Twips::toPixels(kItemFloorTwips),
                   std::max(Twips::toPixels(m_itemTwips), Twips::toPixels(kItemFloorTwips)));
    if (pixels != Twips::toPixels(item.width()))
        item.setWidth(Twips::fromPixels(pixels));
}

void PoReceiveTabs::addReceiveTab()
{
    // A second call does nothing, and neither does a call after removeReceiveTab, which deletes
    // the page for good.
    if (!m_receivePage || m_tabs->indexOf(m_receivePage) >= 0)
        return;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->insertTab(1, m_receivePage, tr("&Receive"));
}

void PoReceiveTabs::removeReceiveTab()
{
    if (!m_receivePage)
        return;
    const QSignalBlocker quiet(m_tabs);
    // The pane leaves the page before the page is deleted, because the delivery tabs go on using
    // it.
    m_receivePane->hide();
    m_receivePane->setParent(m_tabs->window());
    m_tabs->removeTab(m_tabs->indexOf(m_receivePage));
    delete m_receivePage;
    m_receivePage = nullptr;
    // With the signals blocked, nobody has heard which tab became current, so the pane is placed
    // on it here. On the Order tab this does nothing.
    tabClicked(m_tabs->currentIndex());
}

void PoReceiveTabs::startReceiveDate()
{
    const QDate sent = m_sentDate->date();
    const QDate today = Clock::today();
    // Sent on the 12th with today the 10th gives the 12th; with today the 15th, or with no sent
    // date, it is today.
    const QDate start = sent.isValid() && sent > today ? sent : today;
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    limitreceivedate();
    // Set directly, since selectionChanged stays silent when the day was already selected and its
    // handler skips the date while a delivery tab shows.
    m_receiveDate = m_calendar->selectedDate();
}

void PoReceiveTabs::limitreceivedate()
{
    const QDate sent = m_sentDate->date();
    // Without a sent date there is no limit, and the tints stay as they are.
    if (!sent.isValid())
        return;
    int year = m_calendar->yearShown();
    int month = m_calendar->monthShown();
    if (year < sent.year())
        year = sent.year();
    if (year == sent.year() && month < sent.month())
        month = sent.month();
    // Turning the page raises currentPageChanged and so enters this method again; the page is then
    // within the limit, which ends it. Sent in May with March of that year showing, the calendar
    // turns to May.
    if (year != m_calendar->yearShown() || month != m_calendar->monthShown())
        m_calendar->setCurrentPage(year, month);
    if (m_calendar->selectedDate() < sent)
        m_calendar->setSelectedDate(sent);
    // A null date clears every day's format, so tints from an earlier sent date do not linger.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat tint;
    tint.setBackground(kBeforeSentTint);
    // Only the sent month needs tinting, as earlier months are turned away above. Sent on the 4th,
    // days 1 to 3 are tinted; sent on the 1st, none are.
    for (int day = 1; day < sent.day(); ++day)
        m_calendar->setDateTextFormat(QDate(sent.year(), sent.month(), day), tint);
}
