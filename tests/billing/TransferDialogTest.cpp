// The transfer dialog: when OK may be pressed, the change rules between its two sides, the rows
// a confirmed transfer writes and the account windows it reloads, a transfer that cannot be
// written whole, and one written whole whose accounts cannot be read again.
#include "billing/ui/BillingWindows.h"
#include "billing/ui/dlgtransfer.h"
#include "billing/ui/frmAccount.h"
#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "platform/db/Connection.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/FailingStatements.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

// Drives the funds transfer dialog against a real ledger table and checks the rows, messages and
// widget states that result. SetUp seeds two accounts and three ledger rows before each test, so
// rows with an id above 3 are the ones a test has written. A test fills the dialog, queues the
// answer to the confirmation and only then presses OK, because the question comes up during the
// click. Account windows opened along the way go into m_windows, which TearDown empties of live
// widgets before it resets the window factory and the startup hooks.
class TransferDialogTest : public ContractSchoolTest
{
protected:
    // The base fixture goes first because the statements below need its database. The lists are
    // reloaded last, once the two accounts and the ledger rows they may draw on are in place.
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        db().execNative("DELETE FROM accounts");
        db().execNative("INSERT INTO accounts (db, k, name, acctype) VALUES "
                        "('HQ', 'HQ.bank', 'Bank', 4), ('HQ', 'HQ.petty', 'Petty Cash', 1)");
        // One row of each kind the dialog must tell apart: money in (5, no srctype), money out
        // (-5, no srctype) and a row with srctype 0, as transfers between accounts have. Together
        // they leave Bank at 5 - 5 + 5 = 5, the opening figure behind the balance checked after a
        // transfer.
        db().execNative("INSERT INTO ledger (db, account, stamp, description, amt, srctype) "
                        "VALUES ('HQ', 'HQ.bank', 45600, 'Grant', 5, NULL), "
                        "('HQ', 'HQ.bank', 45600, 'Rent', -5, NULL), "
                        "('HQ', 'HQ.bank', 45600, 'Moved', 5, 0)");
        DataLinks::reloadlists();
    }

    // Widgets are deleted while the database and the factory still stand, and queued events run
    // before either is reset, so nothing left in the queue meets a torn-down fixture.
    void TearDown() override
    {
        // A window already destroyed during the test has turned its QPointer null, and deleting
        // null does nothing.
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        QCoreApplication::processEvents();
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    static QStringList items(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Windows a test creates without a parent. QPointer lets TearDown delete them without deleting
    // twice one that has already gone.
    QList<QPointer<QWidget>> m_windows;
};

// The seeded rows show how the lists are filtered: "Grant" (amount above 0) is offered as a
// source, "Rent" (below 0) as a destination, and "Moved" in neither, since its srctype is 0.
TEST_F(TransferDialogTest, OpensBetweenTwoAccountsWithTheListsOfEarlierDescriptions)
{
    dlgtransfer dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Funds Transfer"));
    EXPECT_TRUE(dialog.optsrcacc()->isChecked());
    EXPECT_TRUE(dialog.optdestacc()->isChecked());
    // No account is preselected, so staff must pick one; OK starts disabled for that reason among
    // others.
    EXPECT_EQ(dialog.cmbacc1()->currentIndex(), -1);
    EXPECT_EQ(items(dialog.cmbacc1()), QStringList({"Bank", "Petty Cash"}));
    EXPECT_EQ(items(dialog.cmbsrc1()), QStringList({"Grant"}));
    EXPECT_EQ(items(dialog.cmbdest1()), QStringList({"Rent"}));
    EXPECT_EQ(dialog.mdate()->selectedDate(), QDate(2024, 11, 15));
    EXPECT_FALSE(dialog.OKButton()->isEnabled());
}

// Each refused case spoils one thing and leaves the rest good, so the tip can be tied to that one
// cause. For example "0.004" is a readable number but rounds to 0.00, and three spaces count as no
// description.
TEST_F(TransferDialogTest, OkNeedsAnAmountADescriptionAndTwoDifferentSidesOneInTheLedger)
{
    enum Side
    {
        Bank,
        Petty,
        Outside,
        NoAccount
    };
    struct Case
    {
        const char* what;
        const char* amount;
        const char* description;
        Side from, to;
        bool ok;
        // Stays null for the cases where OK is enabled, and the tip is then not looked at.
        const char* names = nullptr; // what the disabled OK's tip names
    };
    const Case cases[] = {
        {"account to account", "12.50", "Float", Bank, Petty, true},
        {"in from outside", "12.50", "Float", Outside, Bank, true},
        {"out to outside", "12.50", "Float", Bank, Outside, true},
        {"grouped thousands", "1,200.00", "Float", Bank, Petty, true},
        {"a word after the number", "12.50 abc", "Float", Bank, Petty, false, "Amount"},
        {"a comma where the cents go", "12,50", "Float", Bank, Petty, false, "Amount"},
        {"less than half a cent", "0.004", "Float", Bank, Petty, false, "Amount"},
        {"amount 0", "0", "Float", Bank, Petty, false, "Amount"},
        {"negative amount", "-5", "Float", Bank, Petty, false, "Amount"},
        {"no number", "abc", "Float", Bank, Petty, false, "Amount"},
        {"no description", "12.50", "   ", Bank, Petty, false, "Description"},
        {"the same account twice", "12.50", "Float", Bank, Bank, false, "From and To"},
        {"no source account", "12.50", "Float", NoAccount, Petty, false, "From"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that no text or chosen side carries over from the case
        // before.
        dlgtransfer dialog;
        dialog.txtamt()->setText(QString::fromLatin1(c.amount));
        dialog.txtDescription()->setText(QString::fromLatin1(c.description));
        // Typing into the outside box is enough to switch that side to outside; the radio button
        // need not be touched. NoAccount leaves the source as the dialog opened it, on an account
        // with none chosen.
        if (c.from == Outside)
            dialog.cmbsrc1()->setEditText(QStringLiteral("Donor"));
        else if (c.from != NoAccount)
            dialog.setSourceAccount(c.from == Bank ? "HQ.bank" : "HQ.petty");
        // No case uses NoAccount as the destination, so the last branch has only the two accounts
        // to tell apart.
        if (c.to == Outside)
            dialog.cmbdest1()->setEditText(QStringLiteral("Landlord"));
        else
            dialog.setDestinationAccount(c.to == Bank ? "HQ.bank" : "HQ.petty");
        EXPECT_EQ(dialog.OKButton()->isEnabled(), c.ok) << c.what;
        if (c.names) {
            EXPECT_TRUE(dialog.OKButton()->toolTip().contains(QLatin1String(c.names)))
                << c.what << ": " << dialog.OKButton()->toolTip().toStdString();
        }
    }
}

// The order of the two edits matters: the destination is made outside first, so that the later
// outside source has something to push back to an account.
TEST_F(TransferDialogTest, AtMostOneSideIsOutside)
{
    dlgtransfer dialog;
    dialog.cmbdest1()->setEditText(QStringLiteral("Landlord"));
    EXPECT_TRUE(dialog.optdestext()->isChecked());
    dialog.cmbsrc1()->setEditText(QStringLiteral("Donor"));
    EXPECT_TRUE(dialog.optsrcext()->isChecked());
    EXPECT_TRUE(dialog.optdestacc()->isChecked())
        << "an outside source makes the other side an account";
    // Going back to an account also clears the typed "Donor", so no stale outside name stays in
    // the box.
    dialog.setSourceAccount(QStringLiteral("HQ.bank"));
    EXPECT_TRUE(dialog.optsrcacc()->isChecked());
    EXPECT_EQ(dialog.cmbsrc1()->currentText(), QString());
}

// Follows one transfer from the typed text through the question and the two rows to the balances
// in windows that were open beforehand.
TEST_F(TransferDialogTest, BetweenAccountsTwoLinkedRowsAndBothWindowsReload)
{
    // SetUp has reset the window factory, so a test that uses account windows registers them
    // itself.
    Billing::registerWindows();
    auto* bank = new frmAccount;
    auto* petty = new frmAccount;
    m_windows << bank << petty;
    // Index 1 is Petty Cash in the account list. The other window is left on the account it opens
    // with, which the balance at the end shows to be Bank.
    petty->cmbaccount()->setCurrentIndex(1);

    dlgtransfer dialog;
    dialog.setSourceAccount(QStringLiteral("HQ.bank"));
    dialog.setDestinationAccount(QStringLiteral("HQ.petty"));
    // Half a cent goes to the even cent, in the question and in the rows alike.
    dialog.txtamt()->setText(QStringLiteral("12.505"));
    // The outer spaces must be gone from the stored rows, and the apostrophe must come through the
    // SQL unharmed.
    dialog.txtDescription()->setText(QStringLiteral("  O'Neil's float "));
    dialogs().answer(Dialogs::Ok);
    dialog.OKButton()->click();

    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, QStringLiteral("Confirm Funds Transfer"));
    EXPECT_EQ(dialogs().messages()[0].text,
              QStringLiteral("Transfer $12.50 from 'Bank' to 'Petty Cash'?"));
    // Ordering by id puts the source account's row first, the order in which the rows were
    // written.
    const QStringList written =
        rows("SELECT k, account, srctype, src, amt, description, stamp FROM ledger "
             "WHERE id > 3 ORDER BY id");
    // Stops the test here on a wrong count, since the lines below index both rows.
    ASSERT_EQ(written.size(), 2);
    // The key of the first row is not known beforehand, so it is read back and then expected as
    // the src of the second row. That is the link between the two; the first row's own src stays
    // empty.
    const QString first = written[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(written[0].section(QLatin1Char('|'), 1),
              QStringLiteral("HQ.bank|0||-12.5|O'Neil's float|45611"));
    EXPECT_EQ(written[1].section(QLatin1Char('|'), 1),
              QStringLiteral("HQ.petty|0|") + first + QStringLiteral("|12.5|O'Neil's float|45611"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Bank stood at 5.00, and 5.00 - 12.50 = -7.50, shown in parentheses. Petty Cash had no rows
    // and ends at 12.50.
    EXPECT_EQ(bank->sbPanel()->text(), QStringLiteral("Balance: ($7.50)"));
    EXPECT_EQ(petty->sbPanel()->text(), QStringLiteral("Balance: $12.50"));
}

// Once the commit is done the money has moved, so a failure while reading the accounts again must
// not look like a failed transfer. The two open windows give the dialog something to read again.
TEST_F(TransferDialogTest, ATransferSavedIsToldAsSavedWhenItsAccountsCannotBeReadAgain)
{
    Billing::registerWindows();
    auto* bank = new frmAccount;
    auto* petty = new frmAccount;
    m_windows << bank << petty;
    petty->cmbaccount()->setCurrentIndex(1);
    // Declared outside the helper call because the callbacks share it: reset builds a new dialog,
    // save clicks it and expectShown inspects it.
    std::unique_ptr<dlgtransfer> dialog;
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 // Removes what the previous round saved, so that stored sees the rows of one
                 // transfer only.
                 db().execNative("DELETE FROM ledger WHERE description = 'Float'");
                 dialog = std::make_unique<dlgtransfer>();
                 dialog->setSourceAccount(QStringLiteral("HQ.bank"));
                 dialog->setDestinationAccount(QStringLiteral("HQ.petty"));
                 dialog->txtamt()->setText(QStringLiteral("12.50"));
                 dialog->txtDescription()->setText(QStringLiteral("Float"));
                 // Queued anew in each reset, because each save asks for confirmation again.
                 dialogs().answer(Dialogs::Ok);
             },
         .save = [&] { dialog->OKButton()->click(); },
         .stored =
             [&] {
                 return rows("SELECT account, amt FROM ledger WHERE description = 'Float' "
                             "ORDER BY id")
                     .join(u';');
             },
         .expectShown =
             [&] {
                 EXPECT_EQ(dialog->result(), QDialog::Accepted)
                     << "closed: no second OK to transfer again";
             }});
    // With a count of 0 the helper would have failed nothing after the commit, and the checks
    // above would have proved nothing.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

// The question names the typed outside party where an account name would stand. After Cancel the
// ledger still has its three seeded rows, and the amount keeps the form in which it was typed.
TEST_F(TransferDialogTest, CancellingTheConfirmationWritesNothingAndKeepsTheDialog)
{
    dlgtransfer dialog;
    dialog.setSourceAccount(QStringLiteral("HQ.bank"));
    dialog.setDestinationExternal();
    dialog.cmbdest1()->setEditText(QStringLiteral("Landlord"));
    dialog.txtamt()->setText(QStringLiteral("1,200.00"));
    dialog.txtDescription()->setText(QStringLiteral("Rent"));
    dialogs().answer(Dialogs::Cancel);
    dialog.OKButton()->click();
    EXPECT_EQ(dialogs().messages()[0].text,
              QStringLiteral("Transfer $1,200.00 from 'Bank' to 'Landlord'?"));
    EXPECT_EQ(rows("SELECT count(*) FROM ledger"), QStringList({"3"}));
    EXPECT_EQ(dialog.txtamt()->text(), QStringLiteral("1,200.00"));
    EXPECT_TRUE(dialog.OKButton()->isEnabled());
}

// The button state and the click handler must agree: an amount is posted exactly where OK is
// enabled.
TEST_F(TransferDialogTest, TheAmountIsPostedAsShownOrRefusedNamingTheBox)
{
    struct Case
    {
        const char* typed;
        const char* posted; // nothing when refused
    };
    const Case cases[] = {
        {"1,200.00", "1200"}, {"12.505", "12.5"}, {"0.004", nullptr}, {"12,50", nullptr}};
    for (const Case& c : cases) {
        dialogs().clear();
        db().execNative("DELETE FROM ledger WHERE id > 3");
        dlgtransfer dialog;
        dialog.cmbsrc1()->setEditText(QStringLiteral("Donor"));
        dialog.setDestinationAccount(QStringLiteral("HQ.petty"));
        dialog.txtamt()->setText(QString::fromLatin1(c.typed));
        dialog.txtDescription()->setText(QStringLiteral("Raffle"));
        dialogs().answer(Dialogs::Ok);
        // Calls the handler directly, because click() does nothing on a disabled button and the
        // refused amounts would never reach the handler's own check.
        dialog.OKButton_Click();
        const QStringList posted = rows("SELECT amt FROM ledger WHERE id > 3");
        EXPECT_EQ(posted, c.posted ? QStringList{QString::fromLatin1(c.posted)} : QStringList())
            << c.typed;
        EXPECT_EQ(dialog.OKButton()->isEnabled(), c.posted != nullptr) << c.typed;
    }
    // Text that is no amount is shown so, and OK says which box.
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages()[0].text.startsWith(
        QStringLiteral("\"Amount\" holds \"12,50\", which is not an amount of money.")))
        << dialogs().messages()[0].text.toStdString();
}

TEST_F(TransferDialogTest, TextThatIsNoAmountIsShownInRed)
{
    dlgtransfer dialog;
    // Taken before anything is typed, so the last check compares with the real starting colour and
    // not with an assumed one.
    const QColor usual = dialog.txtamt()->palette().color(QPalette::Text);
    dialog.txtamt()->setText(QStringLiteral("12,50"));
    EXPECT_EQ(dialog.txtamt()->palette().color(QPalette::Text), QColor(255, 0, 0));
    dialog.txtamt()->setText(QStringLiteral("12.50"));
    EXPECT_EQ(dialog.txtamt()->palette().color(QPalette::Text), usual);
}

// The inner block destroys the first dialog before the second opens, and the second must find the
// new row when it fills its lists. What it offers is the description "Raffle", not the typed name
// "Donor".
TEST_F(TransferDialogTest, AnOutsideSourceWritesOneRowAndIsOfferedNextTime)
{
    {
        dlgtransfer dialog;
        dialog.cmbsrc1()->setEditText(QStringLiteral("Donor"));
        dialog.setDestinationAccount(QStringLiteral("HQ.petty"));
        dialog.txtamt()->setText(QStringLiteral("40"));
        dialog.txtDescription()->setText(QStringLiteral("Raffle"));
        dialogs().answer(Dialogs::Ok);
        dialog.OKButton()->click();
    }
    // An outside source has no ledger account, so there is one row, and its srctype and src stay
    // empty as in the seeded "Grant".
    EXPECT_EQ(rows("SELECT account, srctype, src, amt FROM ledger WHERE id > 3"),
              QStringList({"HQ.petty|||40"}));
    dlgtransfer again;
    EXPECT_EQ(items(again.cmbsrc1()), QStringList({"Grant", "Raffle"}));
}

TEST_F(TransferDialogTest, ARowThatCannotBeWrittenLeavesNeitherAndKeepsTheDialogOpen)
{
    // Each statement of the transfer in turn fails: the first row's, the second's, the keys.
    for (int failing = 1; failing <= 4; ++failing) {
        dialogs().clear();
        dlgtransfer dialog;
        dialog.setSourceAccount(QStringLiteral("HQ.bank"));
        dialog.setDestinationAccount(QStringLiteral("HQ.petty"));
        dialog.txtamt()->setText(QStringLiteral("10"));
        dialog.txtDescription()->setText(QStringLiteral("Float"));
        dialogs().answer(Dialogs::Ok);
        // Armed just before the click, so that the dialog's own queries while opening are not the
        // ones to fail, and cleared before the row count is read below.
        db().failStatement(failing);
        dialog.OKButton()->click();
        db().clearFailure();
        // Still three rows even when the second row or a later statement fails, so the first row
        // is undone with it.
        EXPECT_EQ(rows("SELECT count(*) FROM ledger"), QStringList({"3"})) << failing;
        // The confirmation comes first and the failure second, which is why the text is checked at
        // index 1.
        ASSERT_EQ(dialogs().messages().size(), 2) << failing;
        EXPECT_TRUE(dialogs().messages()[1].text.startsWith(
            QStringLiteral("The transfer could not be saved")));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // A transaction left open would take in the statements of the next round.
        EXPECT_FALSE(Db::inTransaction());
    }
}
