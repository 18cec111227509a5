// The lines of a purchase order window: the Order tab with the order grid, the Receive and
// delivery tabs, and the payments under them. Stock items come onto the lines when dropped from
// the item library or scanned; Delete removes the chosen lines of an unsent order. A sent order
// locks its lines' costs and quantities and shows its deliveries and payments.
#pragma once

#include <QSplitter>
#include <functional>

class DatePicker;
class Grid;
class GridView;
class PoItemDrops;
class PoPaymentsPane;
class PoReceiveTabs;
class QTabWidget;
namespace Stock {
struct PoStored;
}

class PoLinesPane : public QSplitter
{
    Q_OBJECT

public:
    // The payments' menu acts on the window; new lines take the costs of the supplier chosen.
    PoLinesPane(QWidget* window, const DatePicker* sentDate, std::function<QString()> supplier);

    QTabWidget* tabs() const { return m_tabs; }
    GridView* orderView() const { return m_order; }
    GridView* receiveView() const { return m_receiveView; }
    GridView* paymentsView() const { return m_paymentsView; }
    PoReceiveTabs* receiving() const { return m_receiving; }
    PoPaymentsPane* paymentsPane() const { return m_payments; }
    Grid& orderLines() const;
    Grid& receiveLines() const;
    Grid& payments() const;

    // The lines, deliveries and payments as stored, for an order sent or closed as stored.
    void showStored(const Stock::PoStored& stored, bool sent, bool closed);
    // A new order: nothing sent, nothing paid.
    void startNew();
    // A sent order receives on its Receive tab while open; the payments pane takes its share of
    // the height (the lines' per cent), never under a fifth. Before the window is shown its
    // smallest height stands in.
    void showSent(bool closed, int linesShare, int heightBeforeShown);
    // The item library's selected rows added to the order grid.
    void dropOnOrder(Grid& source);
    // A scanned item counted on the order, or on the delivery being received, on its tab; false
    // when the key names no live stock item.
    bool scanned(const QString& itemKey);

signals:
    // Lines typed, removed or added: the window counts an edit and totals again.
    void linesEdited();
    // The delivery being received typed or dropped on.
    void deliveryEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void lockSentLines();
    void orderEdited(int row, int column);
    void deletePressed();
    void orderDrop(bool receiving);
    bool takesDrop(bool receiving) const;

    std::function<QString()> m_supplier;
    QTabWidget* m_tabs;
    GridView* m_order;
    GridView* m_paymentsView;
    PoReceiveTabs* m_receiving = nullptr;
    GridView* m_receiveView = nullptr;
    PoPaymentsPane* m_payments;
    PoItemDrops* m_drops;
    bool m_sent = false;
    bool m_closed = false;
};
