// The status bar of a purchase order window: the order's total cost and what is still owed on
// it ("Order not sent" before it is sent, "Order Closed" once closed, "Fully Paid" at nothing).
#pragma once

#include "platform/db/Currency.h"

#include <QStatusBar>

class QLabel;

class PoTotalsBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit PoTotalsBar(QWidget* parent);

    void showTotals(Db::Currency total, bool sent, bool closed, Db::Currency owing);
    // A word in place of what is owed.
    void showNote(const QString& note);
    QString totalText() const;
    QString owingText() const;

private:
    QLabel* m_orderTotal;
    QLabel* m_owing;
};
