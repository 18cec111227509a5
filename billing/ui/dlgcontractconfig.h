// The contract requirement dialog: which members must train under a contract of which type,
// who pays and from when to when. One modeless dialog per requirement; its save writes the
// requirement with its covered members and brings the days out of contract in line, and it
// opens the signing dialog for the requirement.
#pragma once

#include "core/ui/RecordWindows.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/ChangedFields.h"

#include <QDialog>

class DateBox;
class Grid;
class GridView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class dlgcontractconfig : public QDialog, public ContractConfigDialog, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow ContractConfigDialog UnsavedWork)
public:
    explicit dlgcontractconfig(QWidget* parent = nullptr);

    const QString& contractrelk() const { return m_contractrelk; }
    QString reuseKey() const override { return m_contractrelk; }

    void setcontractrel(const QString& requirementKey) override;
    // The selected rows of the list (a Grid or its GridView), in list order.
    void addStudents(QObject* sourceList) override;
    // The row's member, unless already covered; neither marks a change nor counts again.
    void addStudent(Grid& grid, int row);
    // The member of the list's current row pays.
    void setpayer(QObject* sourceList) override;
    void setstartdate(const QDate& day) override;
    void change();
    void enablebuttons();

    bool changed() const { return m_changed; }
    const QString& payerKey() const { return m_payerKey; }
    // A type, a payer, a description and at least one covered member.
    bool complete() const { return whyIncomplete().isEmpty(); }
    // The first of those still missing, naming its box; empty when complete.
    QString whyIncomplete() const;
    // True when written and committed; a date box that holds no day it takes is named first, and
    // a failure is shown; either way the dialog keeps its edits.
    bool save();

public slots:
    void OKButton_Click();
    void CancelButton_Click();
    void cmdSignIt_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Edits of an incomplete requirement could not be saved anyway.
    bool unsavedChanges() const override;
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return save(); }
    void dropChanges() override { m_changed = false; }
    void reject() override;

private:
    void build();
    void loadcontracttypes();
    void retitle();
    void fromChosen();
    void chkeffectiveto_Click();
    void payerDropped();
    void membersDropped();
    void removeSelected();
    void refreshCount();

    QString m_contractrelk;
    // The requirement as stored when shown: the conditions of its save.
    Db::LoadedRecord m_loaded;
    QString m_payerKey;
    bool m_changed = false;

    QLineEdit* txtDescription;
    QComboBox* cmbContractType;
    QLabel* lblPayer;
    DateBox* vfrom;
    QCheckBox* chkeffectiveto;
    DateBox* vto;
    QLabel* lblcoverage;
    GridView* tlstcontractpeople;
    QPushButton* cmdSignIt;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
