// The coverage and schedule editor: one signed contract on a large calendar, with its covered
// days, pending payments, past days and attended days, and beside it the periods, the pending
// payments and the attended days no contract covers. Changes stay in memory until OK, which
// saves them all or none. One editor is shared and shown modally over whoever opens it.
#pragma once

#include "billing/CoverageSchedule.h"
#include "lists/ui/RecordFrame.h"

#include <QDialog>

class CoverageCalendar;
class CoverageMenu;
class GridView;
class QLabel;
class QPushButton;

class dlgfeemodify : public QDialog, public RecordFrame
{
    Q_OBJECT
public:
    explicit dlgfeemodify(QWidget* parent = nullptr);
    ~dlgfeemodify() override;

    // The shared editor of this login, made on first use.
    static dlgfeemodify& shared();
    // Loads the contract into the shared editor and shows it modally over the owner; returns
    // when it closes. A contract that cannot be found is reported and nothing is shown.
    static void editContract(const QString& contractKey, QWidget* owner);

    // Loads the contract and paints it. False when the contract, its payer or its
    // requirement is missing: the editor is then empty and OK stays disabled.
    bool setcontract(const QString& contractKey);
    // The attended days no contract covers, listed and marked anew.
    void refillUncoveredDates();
    // Paints the calendar and fills the lists from the schedule, after a change of it.
    void repaintSchedule();

    // What the period commands work on; a command that changes it marks the editor changed.
    CoverageSchedule& schedule() { return m_schedule; }
    bool changed() const { return m_changed; }
    void markChanged();

    CoverageCalendar* calendar() const { return ctc; }
    // The calendar's context menu and the period commands.
    CoverageMenu& commands() const { return *m_commands; }

    // The change dialog's new instalments take the place of the pending payments from the
    // first one due on or after the clicked day.
    void refillPayments(const QList<PendingPayment>& plan);
    // Removes the period of the current row of the periods list.
    void deleteselectedperiod();

public slots:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override;
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return save(); }
    void reject() override;

private:
    void allowOk();
    // Saves and clears the changed flag; false when the save was refused or failed.
    bool save();
    // The pending payments' amounts as the calendar and the list show them.
    QStringList amountTexts() const;
    void fillLists(const QStringList& amounts);
    void listClicked(GridView* list, bool onlyInRange);

    CoverageSchedule m_schedule;
    bool m_found = false; // the contract was read
    bool m_changed = false;
    bool m_firstActivation = true;

    CoverageCalendar* ctc;
    GridView* tlstPeriods;
    GridView* tlstpayments;
    GridView* tlstUncoveredDates;
    QLabel* lblperiods;
    QLabel* lblscheduled;
    QLabel* lbluncovered;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    CoverageMenu* m_commands;
};
