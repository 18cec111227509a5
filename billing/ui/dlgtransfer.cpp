/*
 * Lets the user move money between two ledger accounts, or between one account and a named
 * external source or destination. Each side pairs an option button with a combo, and the change
 * handlers keep the two in step, so filling a combo picks its option and clears the side's other
 * combo. The handlers end in checkok, which asks whyNotOk for the first thing still wrong and
 * allows or blocks OK by the answer. OK then asks for confirmation, and post writes one or two
 * ledger rows in a single transaction before the affected accounts are reloaded. The dialog closes
 * only after a successful post, so a cancelled question or a failed save leaves the entries in
 * place.
 */
#include "billing/ui/dlgtransfer.h"

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Transaction.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// For a combo that is not editable this is the text of the chosen item, so it is empty while the
// index is -1.
QString trimmed(const QComboBox* combo)
{
    return combo->currentText().trimmed();
}

// A combo of free text that completes from its items.
void completing(QComboBox* combo, bool itemsOnly)
{
    // NoInsert keeps text typed into an editable combo out of its item list when Enter is pressed.
    combo->setEditable(!itemsOnly);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A combo that is not editable has no line edit and therefore no completer, so the pointer is
    // null for the two account combos.
    if (combo->completer())
        combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
}

} // namespace

// The radio buttons are children of their own frame, and Qt makes radio buttons exclusive per
// parent, so From and To are chosen independently. The frames are parents in the initialiser list,
// so they must be declared before the widgets placed in them.
dlgtransfer::dlgtransfer(QWidget* parent)
    : QDialog(parent), m_frfrom(new QGroupBox(QStringLiteral("From"), this)),
      m_optsrcacc(new QRadioButton(QStringLiteral("Account:"), m_frfrom)),
      m_cmbacc1(new QComboBox(m_frfrom)),
      m_optsrcext(new QRadioButton(QStringLiteral("External:"), m_frfrom)),
      m_cmbsrc1(new QComboBox(m_frfrom)), m_frto(new QGroupBox(QStringLiteral("To"), this)),
      m_optdestacc(new QRadioButton(QStringLiteral("Account:"), m_frto)),
      m_cmbacc2(new QComboBox(m_frto)),
      m_optdestext(new QRadioButton(QStringLiteral("External:"), m_frto)),
      m_cmbdest1(new QComboBox(m_frto)), m_txtamt(new QLineEdit(this)),
      m_mdate(new QCalendarWidget(this)), m_txtDescription(new QLineEdit(this)),
      m_OKButton(new QPushButton(QStringLiteral("OK"), this)),
      m_CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Funds Transfer"));
    const std::pair<QObject*, const char*> names[] = {{m_frfrom, "frfrom"},
                                                      {m_optsrcacc, "optsrcacc"},
                                                      {m_cmbacc1, "cmbacc1"},
                                                      {m_optsrcext, "optsrcext"},
                                                      {m_cmbsrc1, "cmbsrc1"},
                                                      {m_frto, "frto"},
                                                      {m_optdestacc, "optdestacc"},
                                                      {m_cmbacc2, "cmbacc2"},
                                                      {m_optdestext, "optdestext"},
                                                      {m_cmbdest1, "cmbdest1"},
                                                      {m_txtamt, "txtamt"},
                                                      {m_mdate, "mdate"},
                                                      {m_txtDescription, "txtDescription"},
                                                      {m_OKButton, "OKButton"},
                                                      {m_CancelButton, "CancelButton"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
    completing(m_cmbacc1, true);
    completing(m_cmbacc2, true);
    completing(m_cmbsrc1, false);
    completing(m_cmbdest1, false);
    m_txtamt->setToolTip(QStringLiteral("Enter the amount to transfer"));
    m_mdate->setToolTip(QStringLiteral("Select the date of the transfer"));
    DayCalendar::pickOnly(m_mdate);
    m_txtDescription->setToolTip(QStringLiteral("Type a description here for your reference"));
    m_OKButton->setDefault(true);

    const auto side = [](QGroupBox* frame, QRadioButton* acc, QComboBox* accCombo,
                         QRadioButton* ext, QComboBox* extCombo) {
        auto* grid = new QGridLayout(frame);
        grid->addWidget(acc, 0, 0);
        grid->addWidget(accCombo, 0, 1);
        grid->addWidget(ext, 1, 0);
        grid->addWidget(extCombo, 1, 1);
        grid->setColumnStretch(1, 1);
    };
    side(m_frfrom, m_optsrcacc, m_cmbacc1, m_optsrcext, m_cmbsrc1);
    side(m_frto, m_optdestacc, m_cmbacc2, m_optdestext, m_cmbdest1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Amount:"), m_txtamt);
    form->addRow(QStringLiteral("Date:"), m_mdate);
    form->addRow(QStringLiteral("Description:"), m_txtDescription);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_OKButton);
    buttons->addWidget(m_CancelButton);
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    sides->addWidget(m_frfrom);
    sides->addWidget(m_frto);
    layout->addLayout(sides);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Filled before the signals are connected, so loading the lists and clearing the combos does
    // not run the change handlers. The checkok call at the end of the constructor then sets the OK
    // button once for the finished state.
    Form_Load();

    connect(m_cmbacc1, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgtransfer::cmbacc1_Change));
    connect(m_cmbacc2, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgtransfer::cmbacc2_Change));
    // The external combos are watched by their text, not their index, because a typed description
    // need not match an item and may leave the index as it was.
    connect(m_cmbsrc1, &QComboBox::editTextChanged, this,
            EventGuard::guarded(this, &dlgtransfer::cmbsrc1_Change));
    connect(m_cmbdest1, &QComboBox::editTextChanged, this,
            EventGuard::guarded(this, &dlgtransfer::cmbdest1_Change));
    // Toggled is raised both when an option is switched on and when it is switched off, so the
    // handler has to look at the state itself.
    connect(m_optsrcext, &QRadioButton::toggled, this,
            EventGuard::guarded(this, &dlgtransfer::optsrcext_Click));
    connect(m_optdestext, &QRadioButton::toggled, this,
            EventGuard::guarded(this, &dlgtransfer::optdestext_Click));
    for (QRadioButton* option : {m_optsrcacc, m_optdestacc})
        connect(option, &QRadioButton::toggled, this,
                EventGuard::guarded(this, &dlgtransfer::checkok));
    for (QLineEdit* box : {m_txtamt, m_txtDescription})
        connect(box, &QLineEdit::textChanged, this,
                EventGuard::guarded(this, &dlgtransfer::checkok));
    connect(m_OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgtransfer::OKButton_Click));
    connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    checkok();
}

void dlgtransfer::Form_Load()
{
    // The lists run their queries again, so new accounts and descriptions show.
    const QString k = QStringLiteral("k");
    // Accounts are listed by name but identified by their key k. The external lists use the
    // description for both, since whyNotOk takes the external side from its text.
    const QString name = QStringLiteral("name");
    const QString description = QStringLiteral("description");
    DataLinks::fillcombodata(m_cmbacc1, DataLinks::gAccounts(), k, name, false);
    DataLinks::fillcombodata(m_cmbacc2, DataLinks::gAccounts(), k, name, false);
    DataLinks::fillcombodata(m_cmbsrc1, DataLinks::gIncomeDescs(), description, description, false);
    DataLinks::fillcombodata(m_cmbdest1, DataLinks::gExpenseDescs(), description, description,
                             false);
    // Nothing is preselected, so the user has to name both sides before OK is allowed.
    for (QComboBox* combo : {m_cmbacc1, m_cmbacc2, m_cmbsrc1, m_cmbdest1})
        combo->setCurrentIndex(-1);
    m_mdate->setSelectedDate(Clock::today());
    m_optsrcacc->setChecked(true);
    m_optdestacc->setChecked(true);
}

// A changed index runs cmbacc1_Change, which also picks the Account option. The extra checkok
// covers the case where the index stays the same and no signal comes.
void dlgtransfer::setSourceAccount(const QString& accountKey)
{
    ComboItems::selectKey(m_cmbacc1, accountKey);
    checkok();
}

void dlgtransfer::setDestinationAccount(const QString& accountKey)
{
    ComboItems::selectKey(m_cmbacc2, accountKey);
    checkok();
}

// Switching the option on runs optsrcext_Click, which moves the other side to Account, so the
// order in which a caller sets the two sides matters.
void dlgtransfer::setSourceExternal()
{
    m_optsrcext->setChecked(true);
    checkok();
}

void dlgtransfer::setDestinationExternal()
{
    m_optdestext->setChecked(true);
    checkok();
}

// The test for blank text matters because cmbsrc1_Change sets this combo to -1. Without it, typing
// an external source would clear the account and then switch the option straight back to Account.
void dlgtransfer::cmbacc1_Change()
{
    if (!trimmed(m_cmbacc1).isEmpty()) {
        m_optsrcacc->setChecked(true);
        m_cmbsrc1->setEditText(QString());
    }
    checkok();
}

void dlgtransfer::cmbacc2_Change()
{
    if (!trimmed(m_cmbacc2).isEmpty()) {
        m_optdestacc->setChecked(true);
        m_cmbdest1->setEditText(QString());
    }
    checkok();
}

// Typing "Rent" here picks External and drops the chosen account. Clearing the text changes no
// option, so the side stays on External with nothing named and whyNotOk reports it.
void dlgtransfer::cmbsrc1_Change()
{
    if (!trimmed(m_cmbsrc1).isEmpty()) {
        m_optsrcext->setChecked(true);
        m_cmbacc1->setCurrentIndex(-1);
    }
    checkok();
}

void dlgtransfer::cmbdest1_Change()
{
    if (!trimmed(m_cmbdest1).isEmpty()) {
        m_optdestext->setChecked(true);
        m_cmbacc2->setCurrentIndex(-1);
    }
    checkok();
}

// At most one side is outside the ledger.
void dlgtransfer::optsrcext_Click()
{
    // Acts only on being switched on. Choosing Account for the destination switches its External
    // option off, and that signal finds optdestext unchecked and goes no further, so the two
    // handlers do not chase each other.
    if (m_optsrcext->isChecked())
        m_optdestacc->setChecked(true);
    checkok();
}

void dlgtransfer::optdestext_Click()
{
    if (m_optdestext->isChecked())
        m_optsrcacc->setChecked(true);
    checkok();
}

// Gives the first obstacle in the order amount, description, sides; an empty result means OK is
// allowed.
QString dlgtransfer::whyNotOk() const
{
    const std::optional<Db::Currency> amount = TypedNumbers::amount(m_txtamt->text());
    if (!amount)
        return m_txtamt->text().trimmed().isEmpty()
                   ? QStringLiteral("Enter the Amount.")
                   : QStringLiteral("The Amount \"%1\" is not an amount.").arg(m_txtamt->text());
    // The sign carries the direction in post: an amount of -25 would add 25 to the source and take
    // 25 from the destination.
    if (*amount <= Db::Currency())
        return QStringLiteral("The Amount must be more than zero.");
    if (m_txtDescription->text().trimmed().isEmpty())
        return QStringLiteral("Enter the Description.");
    // An account side is judged by its key and an external side by its text. Text left in the
    // combo of the option not chosen is ignored.
    const bool srcAcc = m_optsrcacc->isChecked();
    const bool destAcc = m_optdestacc->isChecked();
    const QString source = srcAcc                     ? ComboItems::currentKey(m_cmbacc1)
                           : m_optsrcext->isChecked() ? m_cmbsrc1->currentText()
                                                      : QString();
    const QString destination = destAcc                     ? ComboItems::currentKey(m_cmbacc2)
                                : m_optdestext->isChecked() ? m_cmbdest1->currentText()
                                                            : QString();
    if (source.isEmpty())
        return QStringLiteral("Choose the account or external source under From.");
    if (destination.isEmpty())
        return QStringLiteral("Choose the account or external destination under To.");
    // With both sides external, post would have no account key and would write no row at all.
    if (!srcAcc && !destAcc)
        return QStringLiteral("Choose an Account under From or To: one side must be ours.");
    // Keys are compared only when both sides are accounts, since a key and an external text are
    // different things. A transfer of 50 within one account would just post -50 and +50 to it.
    if (srcAcc && destAcc && source == destination)
        return QStringLiteral("From and To are the same account.");
    return {};
}

// Must run after every change that whyNotOk depends on, or OK would keep a stale state. The date
// is not among its conditions, so the calendar is not connected to it.
void dlgtransfer::checkok()
{
    TypedBoxes::showReadable(m_txtamt, TypedNumbers::amount(m_txtamt->text()).has_value());
    Routines::allowCommand(*m_OKButton, whyNotOk());
}

void dlgtransfer::OKButton_Click()
{
    // The amount is dereferenced below without a test of its own, so an unreadable one has to be
    // turned away here first.
    if (!TypedBoxes::readableOrSay({{m_txtamt, QStringLiteral("Amount")}}) || !okEnabled())
        return;
    // The amount as the user confirms it below, in whole cents, is what is posted.
    const Db::Currency amount = *TypedNumbers::amount(m_txtamt->text());
    // These are the names shown in the question; post reads the account keys from the combos
    // again.
    const bool srcAcc = m_optsrcacc->isChecked();
    const QString source = srcAcc ? m_cmbacc1->currentText() : m_cmbsrc1->currentText();
    const QString destination =
        m_optdestacc->isChecked() ? m_cmbacc2->currentText() : m_cmbdest1->currentText();
    const QString money =
        Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("Currency")).toString();
    const Dialogs::Button answer =
        Dialogs::ask({QStringLiteral("Confirm Funds Transfer"),
                      QStringLiteral("Transfer ") + money + QStringLiteral(" from '") + source +
                          QStringLiteral("' to '") + destination + QStringLiteral("'?"),
                      Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return;
    // After a failed save the dialog stays open with its entries, so the user can correct them and
    // press OK again.
    if (!post(amount))
        return;
    accept();
}

// Expects a positive amount and sides that whyNotOk has accepted. Moving 50 from account A to
// account B writes -50 to A and +50 to B; from an external source to B it writes only +50 to B.
bool dlgtransfer::post(Db::Currency amount)
{
    const QString description = m_txtDescription->text().trimmed();
    // With a valid date and a null time, QDateTime takes midnight, so the rows carry the start of
    // the chosen day.
    const QDateTime day(m_mdate->selectedDate(), QTime());
    const QString sourceKey =
        m_optsrcacc->isChecked() ? ComboItems::currentKey(m_cmbacc1) : QString();
    const QString destKey =
        m_optdestacc->isChecked() ? ComboItems::currentKey(m_cmbacc2) : QString();
    const bool between = !sourceKey.isEmpty() && !destKey.isEmpty();
    // 0 when both sides are accounts and -1 when one is external; both rows of a transfer get the
    // same value.
    const qint32 srctype = between ? 0 : -1;
    try {
        // Both rows share one transaction and the commit comes after the second, so an error
        // between them cannot commit money taken from one account without its arrival in the
        // other.
        Db::Transaction tx(DBCalls::gConn());
        QString first;
        if (!sourceKey.isEmpty())
            first = Financials::addledgerrow(sourceKey, srctype, {}, -amount, description, day);
        // The source row has to be written first, because its returned value is handed to this
        // one. With an external source that value is still empty.
        if (!destKey.isEmpty())
            Financials::addledgerrow(destKey, srctype, first, amount, description, day);
        tx.commit();
    } catch (const talvora::Error& error) {
        Dialogs::inform(QStringLiteral("Funds Transfer"),
                        QStringLiteral("The transfer could not be saved, so nothing was "
                                       "transferred: ") +
                            error.message() + QStringLiteral("\nCheck the details and try again."),
                        Dialogs::Icon::Critical);
        return false;
    }
    // Transferred: what follows only shows it, and a second OK would transfer again.
    AfterSave::refresh(lcBilling(),
                       {.title = QStringLiteral("Funds Transfer"),
                        .saved = QStringLiteral("The transfer was saved"),
                        .unread = QStringLiteral("the accounts' ledgers"),
                        .then = QStringLiteral("Open the accounts again to see it.")},
                       [&] {
                           // An external side has an empty key and no ledger here, so there is
                           // nothing to reload for it.
                           if (!sourceKey.isEmpty())
                               Financials::reloadaccountsfor(sourceKey);
                           if (!destKey.isEmpty())
                               Financials::reloadaccountsfor(destKey);
                       });
    return true;
}
