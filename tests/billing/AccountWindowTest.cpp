// The ledger account window: the first account at opening, its rows from the start date under
// the opening balance, the rows of no account, the reload of the windows on a posted account,
// the report conditions, the new-account dialog and the "Transfer" button's presets.
#include "billing/ui/BillingWindows.h"
#include "billing/ui/dlgAccountCreate.h"
#include "billing/ui/dlgtransfer.h"
#include "billing/ui/frmAccount.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/ShownWhole.h"
#include "tests/support/ContractSchoolTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// What a preset transfer dialog showed.
struct Proposal
{
    QString source;      // account key, or "external"
    QString destination; // account key, or "external"
    bool ok = false;
};

} // namespace

// Fixture for the account window tests. Postings go straight into the ledger table with post(),
// windows are made and owned through window(), and the transfer dialog is replaced by a function
// that records its presets, so no test waits on it.
class AccountWindowTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        // The accounts of the base fixture would shift the combo's order and its first entry, so
        // the three below replace them.
        db().execNative("DELETE FROM accounts");
        db().execNative("INSERT INTO accounts (db, k, name, acctype) VALUES "
                        "('HQ', 'HQ.bank', 'Bank', 4), ('HQ', 'HQ.petty', 'Petty Cash', 1), "
                        "('HQ', 'HQ.old', 'Aardvark Fund', 3)");
        // A value in deleted, in place of NULL, takes the account out of use. Its name sorts
        // before "Bank", so a window that listed deleted accounts would open on the wrong one and
        // the tests would notice.
        db().execNative("UPDATE accounts SET deleted = 45000 WHERE k = 'HQ.old'");
        DataLinks::reloadlists();
        // The function is static to frmAccount and captures this fixture, so TearDown must take it
        // away again before the fixture is gone.
        frmAccount::setTransferShower([this](dlgtransfer& dialog) {
            // The external button wins over the combo: with it checked, the account still chosen
            // in the combo is not reported.
            const auto side = [](QRadioButton* ext, QComboBox* account) {
                return ext->isChecked() ? QStringLiteral("external")
                                        : account->currentData().toString();
            };
            m_proposals.push_back({side(dialog.optsrcext(), dialog.cmbacc1()),
                                   side(dialog.optdestext(), dialog.cmbacc2()),
                                   dialog.okEnabled()});
        });
    }

    void TearDown() override
    {
        // Windows go first, while the database and the hooks they may use are still there. A
        // window that was deleted earlier has left a null QPointer, and deleting null does
        // nothing.
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        QCoreApplication::processEvents();
        // An empty function drops the recorder and its pointer to this fixture; the next line does
        // the same for a drag runner, which refers to a test's local variables.
        frmAccount::setTransferShower({});
        frmAccount::setDragRunner({});
        // The last drag test ends with a list still set as the source, and this state is shared by
        // the whole program.
        DragSource::clear();
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    // A new window reads its rows as it opens, so postings made before this call are shown. Later
    // ones appear after a reload or a change of account.
    frmAccount* window()
    {
        auto* w = new frmAccount;
        m_windows << w;
        return w;
    }

    // A null account is stored as NULL and "" as an empty string. The two are different in the
    // table, and the window must treat both as no account.
    void post(const char* account, const QDate& day, const char* amount, bool deleted = false)
    {
        db().execNative("INSERT INTO ledger (db, account, stamp, description, amt, deleted) "
                        "VALUES ('HQ', ?, ?, 'Posting', ?, ?)",
                        {account ? QVariant(QString::fromLatin1(account)) : QVariant(), day,
                         QVariant::fromValue(money(amount)),
                         deleted ? QVariant(45000) : QVariant()});
    }

    // The list as shown: date|description|debit|credit|balance per row.
    static QStringList shown(const frmAccount& w)
    {
        QStringList lines;
        for (int r = 0; r < w.grid().rowCount(); ++r) {
            QStringList cells;
            // Column 0 is left out of the comparison; the five text columns start at 1.
            for (int c = 1; c <= 5; ++c)
                cells << w.grid().cellView(r, c).text;
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // Changes the text as typing would but leaves the focus in the combo, so the new-account
    // dialog is not offered. That takes the focus-out event sent by a later test.
    static void typeAccount(frmAccount& w, const QString& text)
    {
        w.cmbaccount()->setEditText(text);
    }

    // Guarded pointers, because a window may be destroyed before TearDown reaches it.
    QList<QPointer<QWidget>> m_windows;
    std::vector<Proposal> m_proposals;
};

TEST_F(AccountWindowTest, WithoutAccountsTheComboIsEmptyAndTransferDisabled)
{
    db().execNative("DELETE FROM accounts");
    frmAccount* w = window();
    EXPECT_EQ(w->cmbaccount()->count(), 0);
    EXPECT_FALSE(w->cmdtransfer()->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Account"));
}

TEST_F(AccountWindowTest, OpensOnTheFirstAccountFromTheFirstOfTheMonth)
{
    // The deleted 500.00 and 999.00 and the posting of the other account must not count. That
    // leaves 1,000.00 before the start date, then 300.00 for 1,300.00, then -50.00 for 1,250.00. A
    // negative amount is shown without its sign in the debit column.
    post("HQ.bank", {2024, 10, 10}, "1000.00");
    post("HQ.bank", {2024, 10, 11}, "500.00", true);
    post("HQ.bank", {2024, 11, 3}, "300.00");
    post("HQ.bank", {2024, 11, 4}, "999.00", true);
    post("HQ.bank", {2024, 11, 5}, "-50.00");
    post("HQ.petty", {2024, 11, 5}, "7.00");
    frmAccount* w = window();
    EXPECT_EQ(w->cmbaccount()->count(), 2) << "a deleted account is listed";
    // Accounts are offered by name, so "Bank" comes first and "Petty Cash" has index 1, which
    // other tests rely on.
    EXPECT_EQ(w->selectedAccountKey(), QStringLiteral("HQ.bank"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bank (Finance)"));
    EXPECT_EQ(w->startDate(), QDate(2024, 11, 1));
    EXPECT_TRUE(w->cmdtransfer()->isEnabled());
    EXPECT_EQ(shown(*w), QStringList({"11/1/2024|Opening Balance|||$1,000.00",
                                      "11/3/2024|Posting||$300.00|$1,300.00",
                                      "11/5/2024|Posting|$50.00||$1,250.00"}));
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $1,250.00"));

    // After the last row only the opening balance is left, and it is the balance.
    w->setStartDate({2025, 1, 1});
    EXPECT_EQ(shown(*w), QStringList({"1/1/2025|Opening Balance|||$1,250.00"}));
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $1,250.00"));
    // A day that does not exist is shown as typed, and wrong, never taken for another day.
    w->dtpStart()->lineEdit()->selectAll();
    // The digits are typed over the selected text as month, day, year: 02, 31, 2025.
    QTest::keyClicks(w->dtpStart()->lineEdit(), QStringLiteral("02312025"));
    // The expected text is built from a real day, the 28th, in the box's own display format and
    // then changed to 31. The test therefore does not depend on how that format orders or
    // separates the parts.
    EXPECT_EQ(QDate::fromString(QStringLiteral("02/28/2025"), QStringLiteral("MM/dd/yyyy"))
                  .toString(w->dtpStart()->displayFormat())
                  .replace(QStringLiteral("28"), QStringLiteral("31")),
              w->dtpStart()->text());
    EXPECT_FALSE(w->dtpStart()->holdsADate());
    // The window keeps its last valid start date while the box holds none, and so the list stays
    // as it was.
    EXPECT_EQ(w->startDate(), QDate(2025, 1, 1));
    EXPECT_EQ(shown(*w), QStringList({"1/1/2025|Opening Balance|||$1,250.00"}));

    w->cmbaccount()->setCurrentIndex(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Petty Cash (Asset)"));
    // The start date is still in 2025, so the 7.00 posted in November 2024 arrives as the opening
    // balance.
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $7.00"));
}

TEST_F(AccountWindowTest, TheRowsOfNoAccountAgreeWithBothBalances)
{
    // NULL and empty accounts are mixed on both sides of the start date. Opening is 40.00 + 2.00 =
    // 42.00, then 10.00 gives 52.00 and -1.00 gives 51.00. The deleted 70.00 and the bank's 5.00
    // stay out, so a query that missed one kind of empty account would show in a balance.
    post(nullptr, {2024, 10, 1}, "40.00");
    post("", {2024, 10, 2}, "2.00");
    post(nullptr, {2024, 11, 2}, "10.00");
    post("", {2024, 11, 3}, "-1.00");
    post(nullptr, {2024, 11, 4}, "70.00", true);
    post("HQ.bank", {2024, 11, 4}, "5.00");
    frmAccount* w = window();
    typeAccount(*w, QString());
    EXPECT_EQ(w->selectedAccountKey(), QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" (New Account)"));
    EXPECT_EQ(shown(*w),
              QStringList({"11/1/2024|Opening Balance|||$42.00", "11/2/2024|Posting||$10.00|$52.00",
                           "11/3/2024|Posting|$1.00||$51.00"}));
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $51.00"));

    // Part of a name is not a match: "Ban" still counts as a new account and keeps the rows of no
    // account. The full name switches to the bank's rows.
    typeAccount(*w, QStringLiteral("Ban"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ban (New Account)"));
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $51.00"));
    typeAccount(*w, QStringLiteral("Bank"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bank (Finance)"));
    EXPECT_EQ(w->sbPanel()->text(), QStringLiteral("Balance: $5.00"));
}

TEST_F(AccountWindowTest, APostingReloadsOnlyTheWindowsOnItsAccount)
{
    // Registers the billing windows before Routines is asked to reload them by account key.
    Billing::registerWindows();
    frmAccount* bank = window();
    frmAccount* petty = window();
    petty->cmbaccount()->setCurrentIndex(1);
    post("HQ.bank", {2024, 11, 6}, "20.00");
    // This posting is there to stay unseen. The other window would show 30.00 if it were reloaded
    // as well, so its 0.00 below proves that it was passed over.
    post("HQ.petty", {2024, 11, 6}, "30.00");
    Routines::reloadaccountsfor(QStringLiteral("HQ.bank"));
    EXPECT_EQ(bank->sbPanel()->text(), QStringLiteral("Balance: $20.00"));
    EXPECT_EQ(petty->sbPanel()->text(), QStringLiteral("Balance: $0.00"));
}

TEST_F(AccountWindowTest, ReportConditionsComeFromTheAccountAndTheStartDate)
{
    frmAccount* w = window();
    w->setStartDate({2024, 3, 7});
    const QString field = QStringLiteral("ledger.x");
    struct Case
    {
        const char* name;
        const char* condition;
    };
    // The three date parts come from the start date, 7 March 2024. A name the window does not know
    // gives a condition that is true for each row, so it restricts nothing.
    const Case cases[] = {{"Account", "((ledger.x) = 'HQ.bank')"},
                          {"Selected_Year", "((ledger.x) = 2024)"},
                          {"Selected_Month", "((ledger.x) = 3)"},
                          {"Selected_Day", "((ledger.x) = 7)"},
                          {"Venue", "(True)"}};
    for (const Case& c : cases)
        EXPECT_EQ(w->makesqlparam(QString::fromLatin1(c.name), field),
                  QString::fromLatin1(c.condition))
            << c.name;
    // A typed name that matches no account has no key. The condition then compares with an empty
    // string, and the apostrophe in the name does not reach the SQL.
    typeAccount(*w, QStringLiteral("O'Brien"));
    EXPECT_EQ(w->makesqlparam(QStringLiteral("Account"), field),
              QStringLiteral("((ledger.x) = '')"));
}

TEST_F(AccountWindowTest, TheMenuOpensANewWindowThatCountsAsMainWindow)
{
    Billing::registerWindows();
    // Taken before the windows are made, so that the check below measures growth and does not
    // depend on what else is open.
    const int before = Routines::countmainwindows();
    QWidget* a = WindowFactory::create(AccountKind);
    QWidget* b = WindowFactory::create(AccountKind);
    // The factory's windows are not made through window(), so they are listed here for TearDown to
    // delete.
    m_windows << a << b;
    EXPECT_NE(a, b);
    // A window the factory makes must offer this interface, or qobject_cast gives null.
    EXPECT_NE(qobject_cast<AccountListener*>(a), nullptr);
    EXPECT_EQ(Routines::countmainwindows(), before + 2);
}

TEST_F(AccountWindowTest, AStatusBarClickOffersTheWindowsMenus)
{
    frmAccount* w = window();
    w->show();
    QStringList offered;
    // Queued before the click, because the menu runs its own event loop and sendEvent does not
    // return until the menu has closed. The timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                offered << action->text();
        }
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // never leave the test waiting
    });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The event goes straight to the status panel, without a press before it: the release is what
    // opens the menu.
    QApplication::sendEvent(w->sbPanel(), &release);
    EXPECT_EQ(offered, QStringList({"&File", "&Print", "Settings", "&Windows", "&Help"}));
}

// --- New accounts -------------------------------------------------------------------------

TEST_F(AccountWindowTest, TheNewAccountDialogProposesFinanceAndKeepsTheNameAsTyped)
{
    frmAccount* w = window();
    dlgAccountCreate dialog;
    // The dialog is loaded but not run, so the test can work its controls directly without a modal
    // loop.
    dialog.load(w, QStringLiteral("  Till  "));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create New Account"));
    EXPECT_EQ(dialog.cmbtype()->currentText(), QStringLiteral("Finance"));
    QStringList types;
    for (int i = 0; i < dialog.cmbtype()->count(); ++i)
        types << dialog.cmbtype()->itemText(i);
    EXPECT_EQ(types, QStringList({"Asset", "Liability", "Expense", "Finance", "Taxes"}));
    EXPECT_TRUE(dialog.OKButton()->isEnabled());
    // Spaces alone are no name, although spaces around a name are kept as typed.
    dialog.txtname()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.OKButton()->isEnabled());
    dialog.txtname()->setText(QStringLiteral("  Till  "));
    // The position in the list is not the stored number: Taxes is at index 4 and is saved as 7.
    dialog.cmbtype()->setCurrentIndex(4);
    dialog.OKButton()->click();

    EXPECT_EQ(rows("SELECT name, acctype, display FROM accounts WHERE name LIKE '%Till%'"),
              QStringList({"  Till  |7|1"}));
    EXPECT_EQ(w->cmbaccount()->currentText(), QStringLiteral("  Till  "));
    // Three spaces stand before the bracket: two belong to the name and one to the title's own
    // format.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  Till   (Taxes)"));
    EXPECT_TRUE(w->cmdtransfer()->isEnabled());
}

TEST_F(AccountWindowTest, CancelSelectsTheTypedNameAndTheCloseBoxCallsNothing)
{
    frmAccount* w = window();
    w->show();
    typeAccount(*w, QStringLiteral("Savings"));
    {
        dlgAccountCreate dialog;
        dialog.load(w, QStringLiteral("Savings"));
        // Cancel reports back to the window, which selects the typed name so that it can be typed
        // over.
        dialog.CancelButton()->click();
    }
    EXPECT_EQ(w->cmbaccount()->lineEdit()->selectedText(), QStringLiteral("Savings"));
    // Clears the selection that Cancel made. Otherwise the check after the close box would find
    // the old one and could not tell whether the window had been called.
    w->cmbaccount()->lineEdit()->deselect();
    {
        dlgAccountCreate dialog;
        dialog.load(w, QStringLiteral("Savings"));
        dialog.show();
        dialog.close();
    }
    EXPECT_EQ(w->cmbaccount()->lineEdit()->selectedText(), QString());
    EXPECT_EQ(w->cmbaccount()->currentText(), QStringLiteral("Savings"));
    // Neither way out of the dialog may create the account.
    EXPECT_EQ(rows("SELECT name FROM accounts WHERE name = 'Savings'"), QStringList());
}

TEST_F(AccountWindowTest, LeavingTheComboWithANewNameOffersTheDialog)
{
    frmAccount* w = window();
    w->show();
    // The trailing space is deliberate: it has to survive the combo, the dialog and the insert.
    typeAccount(*w, QStringLiteral("Savings "));
    QString proposed;
    // The dialog is modal and opens inside the focus-out event, so the answer has to be queued
    // first.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<dlgAccountCreate*>(QApplication::activeModalWidget());
        // A failed assertion in here leaves just the lambda, not the test. The name then stays
        // empty and the comparison after the event fails too.
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->txtname()->text();
        dialog->OKButton()->click();
    });
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->cmbaccount(), &out);
    EXPECT_EQ(proposed, QStringLiteral("Savings "));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Savings  (Finance)"));
    // The type was not touched, so the dialog's proposal, Finance, is stored as 4.
    EXPECT_EQ(rows("SELECT acctype FROM accounts WHERE name = 'Savings '"), QStringList({"4"}));
}

// --- The "Transfer" button ----------------------------------------------------------------

TEST_F(AccountWindowTest, TheTransferButtonProposesWhatItIsClickedOrDroppedOn)
{
    frmAccount* bank = window();
    frmAccount* petty = window();
    petty->cmbaccount()->setCurrentIndex(1);
    // The mouse handlers take twips, so positions given in pixels are multiplied by this.
    const float tpp = float(Twips::twipsPerPixel());

    // A click inside the button: out of this account to outside.
    bank->cmdtransfer_MouseDown(Qt::LeftButton, 2 * tpp, 2 * tpp);
    bank->cmdtransfer_MouseUp(Qt::LeftButton, 3 * tpp, 3 * tpp);
    // A release outside the button is no click.
    bank->cmdtransfer_MouseDown(Qt::LeftButton, 2 * tpp, 2 * tpp);
    bank->cmdtransfer_MouseUp(Qt::LeftButton, -5 * tpp, 3 * tpp);
    // Two presses have been made by now, and the one released to the left of the button added
    // nothing.
    ASSERT_EQ(m_proposals.size(), 1u);
    EXPECT_EQ(m_proposals[0].source, QStringLiteral("HQ.bank"));
    EXPECT_EQ(m_proposals[0].destination, QStringLiteral("external"));

    // Dragged onto another account's list: from this account to that one; onto its own list:
    // from outside into it. The button is the source while the drag lasts, and no longer after.
    const auto dragOnto = [&](frmAccount* target) {
        QObject* sourceDuringDrag = nullptr;
        // Stands in for the real drag loop: it notes the source and drops on the target at once.
        // It refers to variables of this one dragOnto call, so a later drag must set its own
        // runner first.
        frmAccount::setDragRunner([&](frmAccount&) {
            sourceDuringDrag = DragSource::current();
            target->tlstAccount_OLEDragDrop();
        });
        bank->cmdtransfer_MouseDown(Qt::LeftButton, 2 * tpp, 2 * tpp);
        // The move must be long enough to count as a drag and not as a click. At 15 twips to the
        // pixel, 150 twips are 10 pixels.
        bank->cmdtransfer_MouseMove(Qt::LeftButton, 2 * tpp + 150, 2 * tpp);
        EXPECT_EQ(sourceDuringDrag, bank->cmdtransfer());
        EXPECT_FALSE(DragSource::inProgress());
    };
    dragOnto(petty);
    dragOnto(bank);
    ASSERT_EQ(m_proposals.size(), 3u);
    EXPECT_EQ(m_proposals[1].source, QStringLiteral("HQ.bank"));
    EXPECT_EQ(m_proposals[1].destination, QStringLiteral("HQ.petty"));
    EXPECT_EQ(m_proposals[2].source, QStringLiteral("external"));
    EXPECT_EQ(m_proposals[2].destination, QStringLiteral("HQ.bank"));

    // A list's own rows dropped on another list propose nothing.
    DragSource::set(bank->tlstAccount());
    petty->tlstAccount_OLEDragDrop();
    EXPECT_EQ(m_proposals.size(), 3u);
}

TEST_F(AccountWindowTest, TheFirstFillShowsEachColumnsCaptionAndValuesWhole)
{
    // A long description and a wide negative amount, dated today so that the row falls after the
    // default start date, the first of the month.
    db().execNative("INSERT INTO ledger (db, account, stamp, description, amt) VALUES "
                    "('HQ', 'HQ.bank', ?, 'Twelve months of classes, Baker', ?)",
                    {Clock::today(), QVariant::fromValue(money("-123456.78"))});
    frmAccount* w = window();
    w->show();
    // Column widths and the viewport get their real sizes once the shown window has been laid out.
    QCoreApplication::processEvents();
    auto* view = w->findChild<GridView*>(QStringLiteral("tlstAccount"));
    // The opening balance and the one posting. Without both rows, the width checks would pass on
    // an almost empty list.
    ASSERT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(cutColumns(*view), QStringList());
    EXPECT_GE(view->viewport()->width(), shownColumnsWidth(*view))
        << "every column shows without scrolling";
}
