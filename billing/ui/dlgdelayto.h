// The change dialog of the coverage editor: asks for the date a period command needs and, when
// the command alters payments, re-plans what remains to pay with one of the contract type's
// payment options from the chosen day on. It changes nothing stored: on OK it hands the day
// back through the editor's pickdate and the new instalments through its refillPayments;
// Cancel or the close box leave pickdate empty.
#pragma once

#include "billing/CoverageSchedule.h"
#include "billing/cBillOption.h"

#include <QDate>
#include <QDialog>
#include <vector>

class dlgfeemodify;
class GridView;
class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class dlgdelayto : public QDialog
{
    Q_OBJECT
public:
    explicit dlgdelayto(QWidget* parent = nullptr);

    // Prepares the dialog for one command of the editor: `mode` is the command's key; with
    // `limit` the calendar accepts no day before the editor's pickdate.
    void setowner(dlgfeemodify* owner, const QString& mode, bool limit);
    // The payment options of the requirement's contract type, made ready for re-planning.
    void setconfig(const QString& contractconfigk);

    // The four modes that ask for a day alone, with no payment panel.
    static bool coveronly(const QString& mode);
    // The new instalments as listed.
    QList<PendingPayment> plan() const;

public slots:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void reject() override; // the close box and Escape: no date

private:
    void init_datelist();
    void limitcalendar();
    void refilloptions();
    void optionChosen();
    void refilldates();
    void enableok();
    // What keeps OK disabled (planning mode), naming the box; empty when the plan may be saved.
    QString whyNotOk() const;
    // True when both amount boxes hold amounts; with `say`, the first that does not is named.
    bool amountsReadable(bool say) const;
    void amountTyped(QLineEdit* box, Db::Currency& field);
    void txtnewremain_Change();
    void txtinstallment_Change();
    void cmbpayoptions_Click();
    void vstart_SelChange();

    dlgfeemodify* m_owner = nullptr;
    QString m_mode;
    QDate m_earliest; // invalid: any day
    std::vector<cBillOption> m_options;
    int m_chosen = -1; // index into m_options
    int m_numberBase = 0;
    Db::Currency m_newRemaining;
    Db::Currency m_instalment;
    bool m_filling = false; // the combo is being refilled

    QWidget* pTop;
    QLabel* lblPayer;
    QLabel* lblOldRemaining;
    QLineEdit* txtnewremain;
    QComboBox* cmbpayoptions;
    QLineEdit* txtinstallment;
    GridView* tlstDates;
    QWidget* pBottom;
    QLabel* lblDate;
    QCalendarWidget* vstart;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
