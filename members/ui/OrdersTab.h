// The member window's Transactions page: the member's order items and payments, each once,
// newest first, written by the order-row writer that billing installs (none installed: the page
// lists nothing). A double click or "New &Transaction..." opens the member's payment window, and
// rows drag out to other windows.
#pragma once

#include "platform/popupmenu/PopupMenu.h"

#include <QObject>
#include <functional>

class GridView;
class cDrag;

class OrdersTab : public QObject
{
    Q_OBJECT

public:
    // memberKey gives the key of the member the window shows ("" for a new member).
    OrdersTab(GridView* list, cDrag* drag, std::function<QString()> memberKey);

    PopupMenu& transpop() { return m_menu; }

    // The columns, as the order-row writer sets them up.
    void setup();
    // Lists the member's orders and payments afresh.
    void fillorders();
    // The member-change broadcast: a page already shown lists its member again when the
    // broadcast names it.
    void updateMembers(bool pageFilled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tlstOrders_DblClick();
    void tlstOrders_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                              double y);

    GridView* tlstOrders;
    cDrag* orderdrag;
    std::function<QString()> m_memberKey;
    PopupMenu m_menu;
};
