/*
 * Asks for the name and type of a custom field and adds it to a grid supplied through setList. Add
 * keeps the dialog open for another field, while OK runs the same step and then closes. Each
 * change of the name goes through updatebuttons, which decides whether both commands are allowed.
 */
#include "members/ui/dlgAddCustomField.h"

#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "members/customfields.h"
#include "members/ui/PageFill.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using PageFill::named;

dlgAddCustomField::dlgAddCustomField(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, AddCustomFieldKind);
    setWindowTitle(QStringLiteral("New Custom Field"));
    txtname = named<QLineEdit>(this, "txtname");
    cmbtype = named<QComboBox>(this, "cmbtype");
    // In type-code order: a type's code is its place here plus 1.
    cmbtype->addItems({QStringLiteral("Text"), QStringLiteral("Date"), QStringLiteral("Yes/No"),
                       QStringLiteral("Number"), QStringLiteral("Learning List")});
    cmdAdd = named<QPushButton>(this, "cmdAdd");
    cmdAdd->setText(QStringLiteral("Add"));
    cmdOK = named<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Field Name:"), txtname);
    fields->addRow(QStringLiteral("Field Type:"), cmbtype);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(txtname, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgAddCustomField::txtname_Change));
    connect(cmdAdd, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgAddCustomField::cmdAdd_Click));
    connect(cmdOK, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgAddCustomField::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // No textChanged signal has come yet, so the buttons are set once here for the blank name.
    updatebuttons();
}

// Must be called before Add or OK is used; without a list both raise an error.
void dlgAddCustomField::setList(Grid* fields)
{
    m_list = fields;
}

void dlgAddCustomField::updatebuttons()
{
    // Blanks alone do not count as a name. Within this method the variable hides the named()
    // helper used in the constructor.
    const bool named = !txtname->text().trimmed().isEmpty();
    const QString wanted = named ? QString() : QStringLiteral("Type the Field Name.");
    Routines::allowCommand(*cmdAdd, wanted);
    Routines::allowCommand(*cmdOK, wanted);
}

void dlgAddCustomField::txtname_Change()
{
    updatebuttons();
}

void dlgAddCustomField::cmdAdd_Click()
{
    if (!m_list)
        throw talvora::Error(QStringLiteral("The dialog has no list to add the field to."));
    if (txtname->text().trimmed().isEmpty())
        return;
    {
        m_list->setRedraw(false);
        // Turns redrawing back on when the inner block ends, even if addfield throws.
        const auto redraw = qScopeGuard([&] { m_list->setRedraw(true); });
        QString key;
        // The type code is the position plus 1: "Number" stands at index 3 and goes in as 4.
        customfields::addfield(*m_list, txtname->text(), cmbtype->currentIndex() + 1, key);
    }
    // Reached only when the field was added, so a failure keeps the typed name. Clearing it fires
    // textChanged, which updates the buttons, while the chosen type stays for the next field.
    txtname->clear();
    txtname->setFocus(Qt::OtherFocusReason);
}

// If adding the field throws, accept() is not reached and the dialog stays open with the entry
// intact.
void dlgAddCustomField::cmdOK_Click()
{
    cmdAdd_Click();
    accept();
}
