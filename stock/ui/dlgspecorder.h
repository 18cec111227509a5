// The size and quantity picker of a bill: how many of a stock item to put on it and, for an
// item family, in which size, with the member's recorded size chosen to start with. Its OK
// can record the size as the member's own for next time, and hands the units to the window
// that opened it.
#pragma once

#include "billing/cTax.h"
#include "core/TypedNumbers.h"
#include "core/ui/SizePicker.h"
#include "platform/db/Currency.h"
#include "platform/imagebox/ImageBox.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

class ImageBoxView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class dlgspecorder : public QDialog, public SizePickerWindow
{
    Q_OBJECT
    Q_INTERFACES(SizePickerWindow)

public:
    static constexpr int kMaxQuantity = 10000;

    explicit dlgspecorder(QWidget* parent = nullptr);

    // itemKey empty: the whole family, with the member's recorded size chosen when there is one.
    void setup(QWidget* owner, const QString& itemKey, const QVariant& family,
               const QString& memberKey, const QString& memberName,
               const QString& caption) override;
    // Records the size as the member's when asked to, puts the units on the owner's bill (none
    // for a quantity of 0) and closes.
    void doOrder() override;
    QWidget* owner() const override { return m_owner; }

    // The chosen item (the chosen size's), and its prices without and with tax.
    QString itemKey() const { return m_itemKey; }
    Db::Currency priceExTax() const { return m_prices.exclusive; }
    Db::Currency priceIncTax() const { return m_prices.inclusive; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One size offered, in list order.
    struct SizeEntry
    {
        QString sizeKey;
        QString itemKey;
        Billing::cTax::Totals prices;
    };

    void setupsizes(const QString& memberKey, const QString& familyKey, QString& itemKey);
    void hidesizes();
    void chooseSize(int index);
    static TypedNumbers::NumberRule quantityRule();
    void step(int by);

    QPointer<QWidget> m_owner;
    QString m_memberKey;
    QString m_itemKey;
    QString m_sizeGroup;
    QString m_sizeText;
    std::vector<SizeEntry> m_sizes;
    Billing::cTax m_tax;
    bool m_incTax = false;
    Billing::cTax::Totals m_prices;
    bool m_closing = false;
    ImageBox m_icon;

    ImageBoxView* dbpic = nullptr;
    QLabel* pfee = nullptr;
    QLabel* lblnoicon = nullptr;
    QLineEdit* txtorderqty = nullptr;
    QWidget* udorder = nullptr;
    QListWidget* lstsize = nullptr;
    QCheckBox* chkPerm = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
