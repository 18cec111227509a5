/*
 * Holds the two note boxes of an order window and moves their text between the stored order and
 * the header to be saved. Typing in either box is reported through the single edited signal.
 */
#include "stock/ui/PurchaseOrderNotesPane.h"

#include "stock/PurchaseOrderRead.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/ui/PurchaseOrderHeader.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

PoNotesPane::PoNotesPane(QWidget* parent)
    : QWidget(parent), m_txtvendornotes(PoHeaderPanel::textBox(this, "txtvendornotes")),
      m_txtmynotes(PoHeaderPanel::textBox(this, "txtmynotes"))
{
    setObjectName(QStringLiteral("notespane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Notes to the Supplier:"), this));
    layout->addWidget(m_txtvendornotes, 1);
    layout->addWidget(new QLabel(tr("My Notes (Internal Use Only):"), this));
    layout->addWidget(m_txtmynotes, 1);
    for (QPlainTextEdit* box : {m_txtvendornotes, m_txtmynotes})
        connect(box, &QPlainTextEdit::textChanged, this, &PoNotesPane::edited);
}

// The field names cross over: "notes" is the internal text and "comment" the supplier's. fillSave
// must keep the same pairing, or the two texts would swap on saving.
void PoNotesPane::showStored(const Stock::PoStored& stored)
{
    PoHeaderPanel::showValue(m_txtmynotes, stored.notes);
    PoHeaderPanel::showValue(m_txtvendornotes, stored.comment);
}

void PoNotesPane::lock(bool closed)
{
    // Disabled whatever the argument says, so this is to be called only once the order is sent.
    // Nothing here enables a box again.
    m_txtvendornotes->setEnabled(false);
    if (closed)
        m_txtmynotes->setEnabled(false);
}

void PoNotesPane::fillSave(Stock::PoHeader& header) const
{
    header.notes = PoHeaderPanel::fieldValue(m_txtmynotes);
    header.comment = PoHeaderPanel::fieldValue(m_txtvendornotes);
}
