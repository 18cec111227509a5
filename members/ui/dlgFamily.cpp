/*
 * Edits one family name and saves it in a transaction. After construction a caller runs new_family
 * or set_family and then shows the dialog; an empty m_key means that OK creates a family, a filled
 * one that it renames. Typing runs refresh, which sets the caption and OK; a successful save tells
 * the member windows and then closes the dialog, while a failed one leaves it open.
 */
#include "members/ui/dlgFamily.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/Families.h"
#include "members/ui/PageFill.h"
#include "platform/base/Error.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using PageFill::named;

dlgFamily::dlgFamily(QWidget* opener) : QDialog(opener)
{
    WindowKinds::mark(this, FamilyKind);
    // The dialog deletes itself once closed, so it must be created with new, and its opener must
    // not use the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Family Name:"), this);
    txtfamily = named<QLineEdit>(this, "txtfamily");
    label->setBuddy(txtfamily);
    OKButton = named<QPushButton>(this, "OKButton");
    OKButton->setText(QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = named<QPushButton>(this, "CancelButton");
    CancelButton->setText(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addWidget(label);
    layout->addWidget(txtfamily);
    layout->addLayout(buttons);
    connect(txtfamily, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgFamily::txtfamily_Change));
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgFamily::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void dlgFamily::prepare(const QString& text)
{
    txtfamily->setText(text);
    // setText has just run txtfamily_Change if it altered the text, so the mark is cleared after
    // it, and the refresh below works out the caption and OK again without it.
    m_edited = false;
    txtfamily->selectAll();
    refresh();
}

void dlgFamily::new_family()
{
    m_key.clear();
    m_stored.clear();
    m_gone.clear();
    prepare(QStringLiteral("New Family"));
}

void dlgFamily::set_family(const QString& familyKey)
{
    m_key = familyKey;
    m_stored = Families::storedName(familyKey);
    m_gone.clear();
    prepare(m_stored);
}

QString dlgFamily::name() const
{
    return Routines::trimBlanks(txtfamily->text());
}

void dlgFamily::txtfamily_Change()
{
    m_edited = true;
    refresh();
}

void dlgFamily::refresh()
{
    const QString typed = txtfamily->text();
    // With "Smith" stored, typing "Smyth" shows "Smith -> Smyth", while "Smith" plus a blank
    // equals the stored name once trimmed and shows just the typed text. With no key, "Smyth"
    // gives "Create family Smyth".
    if (m_edited && name() != m_stored)
        setWindowTitle(m_key.isEmpty() ? QStringLiteral("Create family ") + typed
                                       : m_stored + QStringLiteral(" -> ") + typed);
    else
        setWindowTitle(typed);
    // The first reason that applies is used, a deleted family before all others; an empty string
    // means that nothing stands against OK.
    Routines::allowCommand(*OKButton, !m_gone.isEmpty() ? m_gone
                                      : !m_edited ? QStringLiteral("Nothing has been changed.")
                                      : name().isEmpty() ? QStringLiteral("Type the Family Name.")
                                                         : QString());
}

void dlgFamily::OKButton_Click()
{
    const QString family = name();
    if (family.isEmpty() || !m_edited)
        return;
    // Noted before create fills m_key, since the error path and tellWindows still need to know
    // which case this was.
    const bool creating = m_key.isEmpty();
    try {
        Db::Transaction tx(DBCalls::gConn());
        if (creating)
            m_key = Families::create(family, false);
        else
            Families::rename(m_key, m_stored, family);
        tx.commit();
    } catch (const Db::RecordElsewhereError& error) {
        // Another try would meet the same stored row: a family gone offers no more saves.
        if (dynamic_cast<const Db::RecordGoneError*>(&error))
            m_gone = Db::nothingToSaveTo(QStringLiteral("family"));
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), error.message(),
                        Dialogs::Icon::Warning);
        refresh();
        return;
    } catch (const talvora::Error& error) {
        // Rolled back: nothing of the name was written; the dialog stays for another try.
        if (creating)
            m_key.clear();
        Dialogs::inform(QStringLiteral("Family"),
                        QStringLiteral("The family could not be saved, and nothing was "
                                       "changed:\n%1\nTry again, or Cancel.")
                            .arg(error.message()),
                        Dialogs::Icon::Critical);
        return;
    }
    // Told only after the commit, so that a window is not given a name that was rolled back.
    if (!m_key.isEmpty())
        tellWindows(creating);
    accept();
}

void dlgFamily::tellWindows(bool created)
{
    const QString family = name();
    QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    WindowFactory::broadcastPastErrors<FamilyListener>(
        lcMembers(), "telling a member window of a family", [&](FamilyListener& window) {
            // The listener is not known as a widget, so the cast finds its widget side to compare
            // with the opener. A rename passes false to every window.
            const bool isOpener = dynamic_cast<QWidget*>(&window) == opener;
            window.updatefamily(m_key, family, created && isOpener);
        });
}
