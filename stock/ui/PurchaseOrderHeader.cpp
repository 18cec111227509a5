/*
 * Shows and collects the header fields of a purchase order. refill loads the two lists first, then
 * startNew or showStored fills the boxes, and fillSave reads them back for the save. Changes in
 * the boxes come out as edited, except the supplier, which has its own signal. A change of
 * location goes through locationChosen, which may fill the delivery address, so code that sets the
 * location has to mind the order of its steps or block the signal.
 */
#include "stock/ui/PurchaseOrderHeader.h"

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/StockLog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {

QComboBox* poCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

void poRefill(QComboBox* combo, cComboData& list)
{
    // Remembered because a QComboBox picks its first item by itself when an empty one is filled; a
    // combo with no choice must come out of the refill with none.
    const bool chosen = combo->currentIndex() >= 0;
    // A refill changes no choice, so nothing of the order counts as edited.
    const QSignalBlocker quiet(combo);
    DataLinks::fillcombodata(combo, list, QStringLiteral("k"), QStringLiteral("name"), false);
    if (!chosen)
        combo->setCurrentIndex(-1);
}

// The text of one of the three kinds of box the header uses; any other widget gives an empty
// string, which fieldValue then turns into Null.
QString poBoxText(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(box))
        return text->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return ComboItems::text(combo);
    return {};
}

} // namespace

PoHeaderPanel::PoHeaderPanel(QWidget* parent)
    : QWidget(parent), m_cmbVendor(poCombo(this, "cmbVendor")),
      m_cmbStockLocation(poCombo(this, "cmbStockLocation")), m_txtPO(new QLineEdit(this)),
      m_dsent(new DatePicker(this)), m_txtdelivery(textBox(this, "txtdelivery"))
{
    m_txtPO->setObjectName(QStringLiteral("txtPO"));
    m_dsent->setObjectName(QStringLiteral("dsent"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("Supplier:"), m_cmbVendor);
    form->addRow(tr("Stock Location:"), m_cmbStockLocation);
    form->addRow(tr("PO #:"), m_txtPO);
    form->addRow(tr("Sent:"), m_dsent);
    form->addRow(tr("Deliver To:"), m_txtdelivery);
    // A few lines of address, so the lines below keep the room.
    m_txtdelivery->setMaximumHeight(m_txtdelivery->fontMetrics().lineSpacing() * 5);

    connect(m_txtPO, &QLineEdit::textEdited, this, &PoHeaderPanel::edited);
    // QLineEdit::textEdited stays silent on setText, but QPlainTextEdit::textChanged fires on
    // setPlainText too, so an address filled in by code also counts as an edit.
    connect(m_txtdelivery, &QPlainTextEdit::textChanged, this, &PoHeaderPanel::edited);
    connect(m_dsent, &DatePicker::changed, this, &PoHeaderPanel::edited);
    // activated comes only from a choice by the user, so selecting a supplier from code does not
    // emit supplierChosen.
    connect(m_cmbVendor, &QComboBox::activated, this, &PoHeaderPanel::supplierChosen);
    // currentIndexChanged also fires when code moves the index. startNew relies on this, and
    // showStored blocks it.
    connect(m_cmbStockLocation, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([&] { locationChosen(); }); });
}

void PoHeaderPanel::refill()
{
    poRefill(m_cmbVendor, DataLinks::gSuppliers());
    poRefill(m_cmbStockLocation, DataLinks::gStockLocationsAll());
}

void PoHeaderPanel::startNew(const QString& supplierKey, const QString& userKey)
{
    if (!supplierKey.isEmpty())
        ComboItems::selectKey(m_cmbVendor, supplierKey);
    const QString first =
        m_cmbStockLocation->count() > 0 ? ComboItems::key(m_cmbStockLocation, 0) : QString();
    // The address goes in before the location is selected: locationChosen then finds the box
    // filled and keeps it. If no address was found, the box stays blank and selecting the location
    // looks up that location's own address.
    const QString address = Stock::newOrderDelivery(userKey, first);
    if (!address.isEmpty())
        m_txtdelivery->setPlainText(address);
    if (!first.isEmpty())
        m_cmbStockLocation->setCurrentIndex(0);
}

void PoHeaderPanel::showStored(const Stock::PoStored& stored)
{
    ComboItems::selectKey(m_cmbVendor, stored.supplier);
    if (stored.sent())
        m_dsent->setValue(stored.sentDate);
    m_txtPO->setText(stored.number);
    if (!stored.locationk.isNull()) {
        // Blocked so that locationChosen does not run: for an order stored with a blank address it
        // would look one up that the order never had.
        const QSignalBlocker quiet(m_cmbStockLocation);
        ComboItems::selectKey(m_cmbStockLocation, stored.locationk.toString());
    }
    showValue(m_txtdelivery, stored.delivery);
}

// Nothing in this class enables the boxes again.
void PoHeaderPanel::lockSent()
{
    for (QWidget* box : std::initializer_list<QWidget*>{m_txtPO, m_txtdelivery, m_cmbVendor,
                                                        m_cmbStockLocation, m_dsent})
        box->setEnabled(false);
}

QString PoHeaderPanel::supplierKey() const
{
    return ComboItems::currentKey(m_cmbVendor);
}

bool PoHeaderPanel::chosen() const
{
    return !supplierKey().isEmpty() && !ComboItems::currentKey(m_cmbStockLocation).isEmpty();
}

// Location and delivery pass through fieldValue and are Null when blank; supplier and number are
// plain strings and are empty instead.
void PoHeaderPanel::fillSave(Stock::PoHeader& header) const
{
    header.supplier = supplierKey();
    header.sentDate = m_dsent->value();
    header.locationk = fieldValue(m_cmbStockLocation);
    header.delivery = fieldValue(m_txtdelivery);
    header.number = m_txtPO->text().trimmed();
}

void PoHeaderPanel::locationChosen()
{
    // A typed address is kept; a blank box takes the address of the location chosen.
    const bool blankdelivery = m_txtdelivery->toPlainText().trimmed().isEmpty();
    const QString location = ComboItems::currentKey(m_cmbStockLocation);
    if (blankdelivery && !location.isEmpty()) {
        const QString address = Stock::locationaddress(location);
        if (!address.isEmpty())
            m_txtdelivery->setPlainText(address);
    }
    // Emitted for each change of location, whether or not an address was filled in.
    emit edited();
}

QPlainTextEdit* PoHeaderPanel::textBox(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setTabChangesFocus(true);
    return box;
}

// Blank text gives an invalid QVariant, even when a combo has an item selected. A combo showing an
// item with a key gives that key, and one whose text has no key gives the trimmed text itself.
QVariant PoHeaderPanel::fieldValue(const QWidget* box)
{
    const QString text = poBoxText(box).trimmed();
    if (text.isEmpty())
        return {};
    if (const auto* combo = qobject_cast<const QComboBox*>(box)) {
        const QString key = ComboItems::currentKey(combo);
        if (!key.isEmpty())
            return key;
    }
    return text;
}

// Text boxes are cleared by a Null value, but a combo is only touched when there is text to show
// and otherwise keeps its selection.
void PoHeaderPanel::showValue(QWidget* box, const QVariant& value)
{
    // A text box shows what is stored, so nothing when nothing is: an order shown again keeps
    // no text of an edit that was not saved.
    const QString shown = value.isNull() || !value.isValid() ? QString() : value.toString();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(shown);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        text->setPlainText(shown);
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && !shown.isEmpty())
        ComboItems::setText(combo, shown);
}
