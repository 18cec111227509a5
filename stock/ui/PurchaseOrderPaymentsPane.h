// The payments pane of a purchase order window: Date, Paid By, Payment and Account (the finance
// accounts), cancelled payments hidden. Stored payments cannot be edited; the right button
// offers the payment commands on a sent, open order, and an account window's Transfer button
// dropped on it starts a payment from that account.
#pragma once

#include "platform/popupmenu/PopupMenu.h"

#include <QObject>

class AccountWindow;
class Grid;
class GridView;
class QWidget;

class PoPaymentsPane : public QObject
{
    Q_OBJECT
public:
    // The view is the window's; the menu's commands act on the window.
    PoPaymentsPane(QWidget* window, GridView* view);

    Grid& grid() const;
    GridView* view() const { return m_view; }
    PopupMenu& menu() { return m_menu; }
    // What the order lets the pane do.
    void setState(bool sent, bool closed);

signals:
    // A cell typed: the window counts it as an edit and totals again.
    void edited();
    // A Transfer button dropped on an open order.
    void transferDropped(const QString& accountKey);
    void deletePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    void editStarting(int row, bool* cancel);
    void afterEdit(int row, int column);
    void mouseDown(Qt::MouseButtons buttons, double x, double y);
    AccountWindow* transferDragSource() const;
    void dragDrop();

    QWidget* m_window;
    GridView* m_view;
    PopupMenu m_menu;
    bool m_sent = false;
    bool m_closed = false;
};
