#include "billing/ui/SavingDialog.h"

#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>

SavingDialog::SavingDialog(QWidget* parent) : QDialog(parent)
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

void SavingDialog::cmdCancel_Click()
{
    m_changed = false;
    m_closing = true;
    QDialog::done(QDialog::Rejected);
}

void SavingDialog::reject()
{
    cmdCancel_Click();
}

Dialogs::Message SavingDialog::closeQuestion() const
{
    return {QStringLiteral("Save Changes"), QStringLiteral("Do you wish to save changes?"),
            Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No | Dialogs::Cancel, Dialogs::Yes};
}

void SavingDialog::closeEvent(QCloseEvent* event)
{
    int code = QDialog::Rejected;
    if (!m_closing && asksOnClose()) {
        if (!readyToSave()) {
            event->ignore();
            return;
        }
        const Dialogs::Button answer = Dialogs::ask(closeQuestion());
        // A failed save keeps the dialog open with what the user typed.
        if (answer == Dialogs::Cancel ||
            (answer == Dialogs::Yes && !EventGuard::run([&] { save(); }))) {
            event->ignore();
            return;
        }
        if (answer == Dialogs::Yes)
            code = QDialog::Accepted;
    }
    event->accept();
    m_closing = true;
    QDialog::done(code);
}
