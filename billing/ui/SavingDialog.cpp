/*
 * Settles how an editor closes, on top of RecordFrame. Cancel and Escape clear the changed flag
 * and close; other ways of closing go through mayclose, which first finds out whether the record
 * can be saved and then leaves the question to RecordFrame.
 */
#include "billing/ui/SavingDialog.h"

#include "core/ui/NotAvailable.h"
#include "platform/base/LogCategories.h"

#include <QHBoxLayout>
#include <QPushButton>

SavingDialog::SavingDialog(QWidget* parent) : QDialog(parent), RecordFrame(this, lcBilling())
{
    setModal(true);
}

QHBoxLayout* SavingDialog::buttonBar(QWidget* leading, QPushButton*& ok)
{
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel, &QPushButton::clicked, this, &SavingDialog::cmdCancel_Click);
    auto* bar = new QHBoxLayout;
    if (leading)
        bar->addWidget(leading);
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    return bar;
}

void SavingDialog::showGone(QPushButton& ok, const QString& why)
{
    // A reason here makes unsavedChanges false from now on, even if a later edit sets the changed
    // flag again.
    m_goneWhy = why;
    m_changed = false;
    Routines::allowCommand(ok, why);
}

void SavingDialog::cmdCancel_Click()
{
    m_changed = false;
    closeWithoutAsking();
}

void SavingDialog::reject()
{
    cmdCancel_Click();
}

RecordFrame::CloseQuestion SavingDialog::closeQuestion() const
{
    return {.text = QStringLiteral("Do you wish to save changes?"),
            .icon = Dialogs::Icon::Question,
            .defaultButton = Dialogs::Yes};
}

bool SavingDialog::mayclose()
{
    if (closesUnasked())
        return true;
    if (asksOnClose()) {
        // Comes before readyToSave, so a text that cannot be saved does not lead to the save
        // question.
        if (const QString why = unsavable(); !why.isEmpty())
            return closesWithoutSaving(why);
        if (!readyToSave())
            return false;
    }
    return RecordFrame::mayclose();
}

bool SavingDialog::saveRecord()
{
    // Failure leaves as an exception, so reaching the return means it was saved.
    save();
    return true;
}
