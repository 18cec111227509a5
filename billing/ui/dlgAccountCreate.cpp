/*
 * Collects a name and a type for a new account and reports them to the owner through newAccount.
 * specify builds the dialog, load fills it and exec runs it until a handler closes it. OK and
 * Cancel both take m_owner and null it before reporting, so one opening reports at most once.
 */
#include "billing/ui/dlgAccountCreate.h"

#include "billing/ui/frmAccount.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

dlgAccountCreate::dlgAccountCreate(QWidget* parent)
    : QDialog(parent), m_txtname(new QLineEdit(this)), m_cmbtype(new QComboBox(this)),
      m_OKButton(new QPushButton(QStringLiteral("OK"), this)),
      m_CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Create New Account"));
    m_txtname->setObjectName(QStringLiteral("txtname"));
    m_cmbtype->setObjectName(QStringLiteral("cmbtype"));
    m_OKButton->setObjectName(QStringLiteral("OKButton"));
    m_CancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_OKButton->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Account Name:"), m_txtname);
    form->addRow(QStringLiteral("Account Type:"), m_cmbtype);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_OKButton);
    buttons->addWidget(m_CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_txtname, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgAccountCreate::txtname_Change));
    connect(m_OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgAccountCreate::OKButton_Click));
    connect(m_CancelButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgAccountCreate::CancelButton_Click));
    txtname_Change();
}

void dlgAccountCreate::specify(frmAccount* owner, const QString& name)
{
    dlgAccountCreate dialog(owner);
    dialog.setWindowFlag(Qt::Dialog);
    dialog.load(owner, name);
    dialog.exec();
}

void dlgAccountCreate::load(frmAccount* owner, const QString& name)
{
    m_owner = owner;
    m_cmbtype->clear();
    // The number travels as the item's text key and OKButton_Click turns it back with toInt; 4 is
    // preselected.
    for (const qint32 type : {1, 2, 3, 4, 7})
        ComboItems::addItem(m_cmbtype, frmAccount::accTypeStr(type), QString::number(type));
    ComboItems::selectKey(m_cmbtype, QStringLiteral("4"));
    m_txtname->setText(name);
    // setText emits nothing when the text is unchanged, such as an empty name in an empty box, so
    // the check is run directly.
    txtname_Change();
}

void dlgAccountCreate::txtname_Change()
{
    // Trimming serves only this test: a name of blanks is refused, but OK passes on the text as
    // typed.
    Routines::allowCommand(*m_OKButton, m_txtname->text().trimmed().isEmpty()
                                            ? QStringLiteral("Type the Account Name.")
                                            : QString());
}

void dlgAccountCreate::OKButton_Click()
{
    const QString name = m_txtname->text();
    const qint32 type = ComboItems::currentKey(m_cmbtype).toInt();
    // The owner is copied out and the dialog hidden before the call, so newAccount runs with this
    // dialog off the screen.
    frmAccount* owner = m_owner;
    m_owner = nullptr;
    accept();
    if (owner)
        owner->newAccount(true, name, type);
}

void dlgAccountCreate::CancelButton_Click()
{
    // Cancel also ends in accept; only newAccount's first argument tells the outcomes apart.
    frmAccount* owner = m_owner;
    m_owner = nullptr;
    accept();
    if (owner)
        owner->newAccount(false, QString(), 0);
}

void dlgAccountCreate::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject, which never tells the owner.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        EventGuard::run([this] { CancelButton_Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}
