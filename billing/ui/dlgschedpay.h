// The payment option editor: one payment option of a contract type, its price, down payment
// and instalments, when they begin, the pay-day rule and its lock date, and the fee the
// charges are recorded as. Every control writes into the option at once; the option
// recomputes the instalments and writes them back here. Test shows the schedule of a contract
// signed on a picked day. Saves the option itself; the caller re-reads its list afterwards.
#pragma once

#include "billing/BillOptionEditor.h"
#include "billing/cBillOption.h"
#include "billing/ui/SavingDialog.h"
#include "core/TypedNumbers.h"

#include <QDate>

class DateBox;
class cContract;
class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class dlgschedpay : public SavingDialog, public BillOptionEditor
{
    Q_OBJECT
public:
    explicit dlgschedpay(QWidget* parent = nullptr);

    // A new option of the contract type; the dialog starts out changed.
    void newitem(const QString& contracttypek, cContract& contractType);
    // The stored option with the key.
    void setbilloption(const QString& billoptionk, cContract& contractType);

    const cBillOption& billoption() const { return m_option; }

    // BillOptionEditor
    QString text(Text which) const override;
    void setText(Text which, const QString& text) override;
    void setOkAllowed(bool allowed) override;
    void change() override;

public slots:
    void cmdOK_Click();
    void cmdtest_Click();
    // A day picked in the test calendar: shows the schedule of a contract signed that day.
    void dtest_Picked(const QDate& picked);

protected:
    bool asksOnClose() const override;
    bool readyToSave() override;
    QString unsavable() const override;
    void save() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillcombos();
    void showpayday();
    void choose(QButtonGroup* group, int id);
    void checkok();
    // What keeps OK disabled, naming the box; empty when the option may be saved.
    QString whyNotOk() const;
    void recalcFrom(QLineEdit* box);
    void setLockDate(const QDate& date);
    // Both lock boxes show the day, but for the one that is being typed into.
    void showLockDate(const QDate& date, const QWidget* typing = nullptr);
    // The day box for a weekly rule, the month picker for a monthly one.
    void showLockBox();

    void amountChanged(QLineEdit* box, Db::Currency& field);
    // True when every money box shown holds an amount; with `say`, the first that does not is
    // named to the user and takes the focus.
    bool amountsReadable(bool say) const;
    // The refusal of the first amount box that does not read (with `say`, told to the user).
    QString unreadableAmount(bool say) const;
    // What the week(s) or month(s) box takes under the pattern chosen.
    TypedNumbers::NumberRule intervalRule(const QLineEdit* box) const;
    void installmentValueChanged();
    void numInstallmentsChanged();
    void installmentKindChosen(int index);
    void weekdayChosen(int index);
    void patternChosen(int paymode);
    void freqChosen();
    void dayChosen();
    void recordAsChosen();
    void lockTicked(bool ticked);
    void lockDateChangedByUser(const QWidget* box, const QDate& lock);

    QLineEdit* lineEdit(Text which) const;
    QLabel* label(Text which) const;

    cBillOption m_option;
    cContract* m_contract = nullptr;
    QLineEdit* m_typing = nullptr; // the box whose change is being handled: never rewritten
    bool m_settingLock = false;
    bool m_showingRule = false;

    QLineEdit* txtfee;
    QLineEdit* txtdownpayment;
    QComboBox* cmbRecordAs;
    QLineEdit* txtbeginyr;
    QLineEdit* txtbeginmon;
    QLineEdit* txtbeginday;
    QButtonGroup* OptSchedBegin;
    QButtonGroup* OptInstallments;
    QLineEdit* txtinstallmentvalue;
    QLineEdit* txtnuminstallments;
    QLabel* lblinstallmentamount;
    QLabel* lblnuminstallments;
    QLabel* lbllastpayamount;
    QButtonGroup* optdow;
    QButtonGroup* optpattern; // optweek 0, optweekofmonth 1, optmonth 2: the paymode
    QLineEdit* txtweekcount;
    QComboBox* cmbfreq;
    QLabel* lblofmonth;
    QComboBox* cmbdom;
    QLineEdit* txtmonthcount;
    QCheckBox* chklock;
    QDateEdit* dlock;  // a monthly rule's lock: month and year, the day kept unseen
    DateBox* dlockday; // a weekly rule's lock: a typed day, refused when there is no such day
    QPushButton* cmdtest;
    QFrame* dtestPopup;
    QCalendarWidget* dtest;
    QPushButton* OKButton;
};
