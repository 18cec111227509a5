// The transaction window: one payer, the bills being paid and the money of this payment, worked
// out again whenever the amounts or the bills change.
#pragma once

#include "billing/PaymentTotals.h"
#include "core/ui/RecordWindows.h"
#include "platform/db/Currency.h"

#include <QWidget>
#include <vector>

class Grid;
class GridView;
class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPayment : public QWidget, public ReusableWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow)
public:
    explicit frmPayment(QWidget* parent = nullptr);

    QString reuseKey() const override;

    // The payer from the member's record; an unknown key leaves the payer as it was.
    void setup_by_studentk(const QString& key);
    void recalc();
    void retitle();
    // Whether the money as it stands allows the transaction to be taken.
    bool okAllowed() const { return m_okAllowed; }

    QString payerk;
    QString fixedpayerk;
    Db::Currency creditavailable;
    Db::Currency allocated;
    Db::Currency owingnet;
    Db::Currency change;

    Grid& bills() const;
    QLineEdit* txtpay() const { return m_txtpay; }
    QLineEdit* txtcredit() const { return m_txtcredit; }
    QLabel* lblPayer() const { return m_lblPayer; }
    QLabel* lblinitial() const { return m_lblinitial; }
    QLabel* lblalloc() const { return m_lblalloc; }
    QLabel* lblowing() const { return m_lblowing; }
    QLabel* lbltotal() const { return m_lbltotal; }
    QCheckBox* chkfor() const { return m_chkfor; }
    QPushButton* cmdOK() const { return m_cmdOK; }

private:
    void setpayer(const QString& key, const QString& number, const QString& first,
                  const QString& last, const QString& grade, const QString& belt);
    std::vector<Billing::BillMoney> billRows() const;
    void putBillRows(const std::vector<Billing::BillMoney>& rows);
    void checkok();

    QString m_number, m_first, m_last, m_grade, m_belt, m_payerCaption;
    Billing::PaymentTotals m_totals;
    bool m_okAllowed = false;
    GridView* m_tlstBills;
    QLabel* m_lblPayer;
    QCheckBox* m_chkfor;
    QCalendarWidget* m_vwhen;
    QLineEdit* m_txtpay;
    QLineEdit* m_txtcredit;
    QLabel* m_lblinitial;
    QLabel* m_lblalloc;
    QLabel* m_lblowing;
    QLabel* m_lbltotal;
    QPushButton* m_cmdOK;
};
