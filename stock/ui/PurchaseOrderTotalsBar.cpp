/*
 * Keeps two labels side by side, the order's total and its payment state. showTotals writes both,
 * while showNote overwrites the second, so a note lasts until totals are shown again.
 */
#include "stock/ui/PurchaseOrderTotalsBar.h"

#include "billing/ui/EditorControls.h"

#include <QLabel>

PoTotalsBar::PoTotalsBar(QWidget* parent)
    : QStatusBar(parent), m_orderTotal(new QLabel(this)), m_owing(new QLabel(this))
{
    m_orderTotal->setObjectName(QStringLiteral("Order Total"));
    m_owing->setObjectName(QStringLiteral("owing"));
    addWidget(m_orderTotal, 1);
    addWidget(m_owing, 1);
}

// Closed is tested before sent, so an order closed without being sent reads "Order Closed".
void PoTotalsBar::showTotals(Db::Currency total, bool sent, bool closed, Db::Currency owing)
{
    m_orderTotal->setText(tr("Total cost: ") + EditorControls::currencyText(total));
    if (closed)
        m_owing->setText(tr("Order Closed"));
    else if (!sent)
        m_owing->setText(tr("Order not sent"));
    else
        m_owing->setText(owing.isZero() ? tr("Fully Paid")
                                        : tr("Owing: ") + EditorControls::currencyText(owing));
}

void PoTotalsBar::showNote(const QString& note)
{
    m_owing->setText(note);
}

QString PoTotalsBar::totalText() const
{
    return m_orderTotal->text();
}

QString PoTotalsBar::owingText() const
{
    return m_owing->text();
}
