// The header of a purchase order window: supplier, stock location, PO number, sent date and the
// delivery address (a blank address takes the address of the location chosen). A sent order
// locks them all.
#pragma once

#include <QVariant>
#include <QWidget>

class DatePicker;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
namespace Stock {
struct PoHeader;
struct PoStored;
} // namespace Stock

class PoHeaderPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PoHeaderPanel(QWidget* parent);

    QComboBox* cmbVendor() const { return m_cmbVendor; }
    QComboBox* cmbStockLocation() const { return m_cmbStockLocation; }
    QLineEdit* txtPO() const { return m_txtPO; }
    DatePicker* dsent() const { return m_dsent; }
    QPlainTextEdit* txtdelivery() const { return m_txtdelivery; }

    // The supplier and location lists read again (deleted locations too: an old order keeps
    // showing its own); what is chosen stays chosen.
    void refill();
    // A new order: the supplier ("" for none), the first location and its delivery address.
    void startNew(const QString& supplierKey, const QString& userKey);
    void showStored(const Stock::PoStored& stored);
    void lockSent();
    QString supplierKey() const;
    // A supplier and a location are chosen.
    bool chosen() const;
    // The header's fields of the save.
    void fillSave(Stock::PoHeader& header) const;

    // A box of a few lines of text, where Tab moves on.
    static QPlainTextEdit* textBox(QWidget* parent, const char* name);
    // A box's value for the database: its trimmed text, a combo's item key, Null when blank.
    static QVariant fieldValue(const QWidget* box);
    // Puts a stored value into a box; Null leaves the box as it is.
    static void showValue(QWidget* box, const QVariant& value);

signals:
    // Typed or picked by the user (a location chosen while loading too).
    void edited();
    void supplierChosen();

private:
    void locationChosen();

    QComboBox* m_cmbVendor;
    QComboBox* m_cmbStockLocation;
    QLineEdit* m_txtPO;
    DatePicker* m_dsent;
    QPlainTextEdit* m_txtdelivery;
};
