// The closing road of the price book's editors: every edit marks the dialog changed; OK saves
// and closes, Cancel (and Escape) closes without saving or asking, and any other way of
// closing asks whether to save what is changed.
#pragma once

#include "lists/ui/RecordFrame.h"

#include <QDialog>

class QHBoxLayout;
class QPushButton;

class SavingDialog : public QDialog, public RecordFrame
{
    Q_OBJECT
public:
    explicit SavingDialog(QWidget* parent = nullptr);

    bool changed() const { return m_changed; }

public slots:
    void cmdCancel_Click();

protected:
    // The bottom bar: `leading` (if any) on the left, OK (the default) and Cancel on the right;
    // Cancel is connected here, OK is the dialog's own.
    QHBoxLayout* buttonBar(QWidget* leading, QPushButton*& ok);
    void setChanged(bool changed) { m_changed = changed; }
    // Whether closing should ask first; by default whenever something changed.
    virtual bool asksOnClose() const { return m_changed; }
    // Whether what is typed can be saved at all; when not, the user has been told why and the
    // dialog stays open rather than drop it or save something else.
    virtual bool readyToSave() { return true; }
    // What readyToSave would name of a box whose text cannot be saved as it stands (an amount
    // that is no amount), unsaid; empty when there is none. Closing then only drops the changes,
    // saying so, or keeps the dialog open.
    virtual QString unsavable() const { return {}; }
    // The question closing asks, with Yes, No and Cancel.
    CloseQuestion closeQuestion() const override;
    void dropChanges() override { m_changed = false; }
    // Saves the record and clears the changed flag; errors reach the caller.
    virtual void save() = 0;
    // After a save found the record deleted elsewhere: OK stays off for good, saying `why`, and
    // closing asks nothing.
    void showGone(QPushButton& ok, const QString& why);
    // Why OK is off for good; empty while the record is there.
    const QString& goneWhy() const { return m_goneWhy; }

    // A record that cannot be saved as it stands keeps the dialog open.
    bool mayclose() override;
    bool unsavedChanges() const override { return m_goneWhy.isEmpty() && asksOnClose(); }
    bool saveRecord() override;

    void reject() override;
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }

private:
    bool m_changed = false;
    QString m_goneWhy;
};
