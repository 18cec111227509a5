/*
 * Lays out the commands under a purchase order and gives the window access to them; what the
 * buttons do is connected elsewhere. The picker's place in the row is always filled, so closeOrder
 * and the layout need no null check, while scanner() may still return null.
 */
#include "stock/ui/PurchaseOrderCommandRow.h"

#include "core/ui/NotAvailable.h"
#include "core/ui/ScanPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

PoCommandRow::PoCommandRow(QWidget* parent)
    : QWidget(parent), m_chkclosed(new QCheckBox(tr("Close the Purchase Order"), this)),
      m_cmdsent(new QPushButton(tr("Send"), this)), m_cmdSave(new QPushButton(tr("Save"), this)),
      m_scanner(ScanPickers::create(this)), m_sa(m_scanner)
{
    m_chkclosed->setObjectName(QStringLiteral("chkclosed"));
    m_cmdsent->setObjectName(QStringLiteral("cmdsent"));
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Without a scanner picker a plain combo takes its place and its object name.
    if (!m_sa) {
        auto* none = new QComboBox(this);
        Routines::offerCommand(*none, false);
        m_sa = none;
    }
    m_sa->setObjectName(QStringLiteral("sa"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chkclosed);
    layout->addStretch(1);
    layout->addWidget(m_sa);
    layout->addWidget(m_cmdsent);
    layout->addWidget(m_cmdSave);
}

void PoCommandRow::closeOrder()
{
    m_cmdSave->hide();
    m_sa->setEnabled(false);
}
