// The tabs of a purchase order window after its Order tab: Receive, where a sent, open order
// takes the delivery being entered (its calendar sets the receive date, never before the sent
// date), and one tab per delivery day, oldest first, named "yyyymmdd" and captioned with the
// short date, each showing that day's rows. The calendar and the receive list move to whichever
// of these tabs shows.
#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class DatePicker;
class Grid;
class GridView;
class QCalendarWidget;
class QTabWidget;
class QWidget;
namespace Db {
class Recordset;
}

class PoReceiveTabs : public QObject
{
    Q_OBJECT
public:
    // The sent date is read from the picker.
    PoReceiveTabs(QWidget* window, QTabWidget* tabs, const DatePicker* sentDate);

    GridView* receiveView() const { return m_view; }
    Grid& receiveLines() const;
    QCalendarWidget* calendar() const { return m_calendar; }
    // The day the delivery being entered is booked on.
    QDate receiveDate() const;
    QList<QDate> deliveryDays() const { return m_days; }
    bool showsReceivePage() const;
    void showReceivePage();

    // The stored delivery rows under their days' marks, hidden with their days; sent and closed
    // as the order stands.
    void fillDeliveries(Db::Recordset& rows, bool sent, bool closed);
    // A tab per delivery day; the tab shown before stays shown when it is still there.
    void adddeliverytabs();
    // The receive list on the tab of one mark: the delivery being entered, or a stored day's
    // (its quantities under "Rcvd", the calendar on its day).
    void showReceiveTab(int mark);
    // A sent order receives its deliveries on the tab after Order.
    void addReceiveTab();
    // A closed order receives nothing more: its Receive tab goes, the delivery tabs stay.
    void removeReceiveTab();
    // The receive date starts on today, or the sent date when that is later.
    void startReceiveDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tabClicked(int index);
    // The item's name gives up room to the columns after it, down to a floor, so that what came
    // stays in view beside the calendar; a name cut short shows whole in its tip.
    void fitItemColumn();
    // Keeps the calendar on or after the sent date and tints the days before it.
    void limitreceivedate();

    QTabWidget* m_tabs;
    const DatePicker* m_sentDate;
    QWidget* m_receivePage = nullptr;
    QWidget* m_receivePane = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    int m_itemTwips = 0; // the item column's width as the list was made
    bool m_windowFitted = false;
    GridView* m_view = nullptr;
    QList<QDate> m_days;
    QDate m_receiveDate;
    bool m_showingDelivery = false;
    bool m_sent = false;
    QString m_qtyCaption;
};
