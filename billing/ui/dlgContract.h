// The signing dialog: turns a contract requirement into a signed contract. It shows the
// requirement's contract type, payer and covered members, lets the user choose a payment
// option, the period and the warning before the end, lists the requirement's days out of
// contract with those the period covers, the requirement's other contracts whose coverage the
// period meets, and previews the charges. OK writes the contract in one transaction and raises
// what has fallen due. One dialog serves the whole login; each opening reloads it.
#pragma once

#include "billing/ContractSigning.h"
#include "lists/ui/RecordFrame.h"

#include <QDialog>
#include <memory>

class cBillOption;
class cContract;
class DateBox;
class GridView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class dlgContract : public QDialog, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(UnsavedWork)
public:
    explicit dlgContract(QWidget* parent = nullptr);
    ~dlgContract() override;

    // The dialog of this login, made on first use.
    static dlgContract& shared();
    // Prepares the shared dialog for the requirement and shows it modally over the owner;
    // returns when it has closed.
    static void sign(const QString& requirementKey, QWidget* owner);

    void newcontract(const QString& requirementKey);
    void loadbilloptions(const QString& requirementKey);
    void refillUncoveredDates();

    // True when the contract was written and committed.
    bool savecontract();

    bool changed() const { return m_changed; }
    const QString& newContractKey() const { return m_newContractKey; }
    const QString& payerKey() const { return m_payerKey; }

public slots:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Cancel, Escape or the close box after the user changed something asks first; a contract
    // is signed by OK or the question's Yes alone.
    bool unsavedChanges() const override { return m_typed; }
    CloseQuestion closeQuestion() const override;
    // Signs as OK does; what keeps OK grey is named first and keeps the dialog.
    bool saveRecord() override;
    void dropChanges() override { m_changed = m_typed = false; }

private:
    void build();
    void loadcontracttypes();
    void contractTypeChosen();
    void payOptionChosen();
    void startChanged();
    void endChanged();
    void markchanged();
    void enableOK();
    // What keeps OK disabled, naming the box; empty when the contract may be saved.
    QString whyNotOK() const;
    void markCoveredDates();
    void refillConflicts();
    void refillSchedule();
    void warnDaysEdited(const QString& text);
    void warnTicked(bool ticked);
    void conflictOpened(int row);
    void showConflictsTab(bool show);
    void payerDropped();

    QString m_requirementKey;
    QString m_requirementDescription;
    QString m_payerKey;
    QString m_newContractKey;
    QStringList m_members;
    QList<ContractSigning::Charge> m_charges;
    bool m_changed = false;
    // The user has changed something since the requirement was loaded.
    bool m_typed = false;
    std::unique_ptr<cBillOption> m_option;
    std::unique_ptr<cContract> m_type;

    QComboBox* cmbContractType;
    QComboBox* cmbpayoptions;
    QLabel* lblPayer;
    DateBox* vfrom;
    DateBox* vto;
    QCheckBox* chkWarn;
    QLineEdit* Text8;
    QLabel* lbluncovered;
    GridView* tlstUncoveredDates;
    QCheckBox* chkShowAll;
    QTabWidget* tabs;
    GridView* tlstcontractpeople;
    GridView* tlstDates;
    GridView* tlstConflicting;
    QLabel* sb;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
