// The transaction window's bill list worked on for real: typed prices and Pay amounts with
// their clamp, lock, bold and reprice marks, the supply tick, the keys that take lines out,
// the context menu with its captions and commands, cancel and return.
#include "billing/ui/BillCells.h"
#include "billing/ui/frmPayment.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/cVBALImageList.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "lists/ui/cToolTip.h"
#include "menus/menusIcons.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/billing/IconKeys.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/TestValues.h"
#include "tests/support/TypedCellInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Db::Currency;

namespace {

// A bill line as the window keeps it.
struct Line
{
    QString k; // empty: made in this window, not saved
    // Amounts are written as text and turned into money by addLine, so no floating-point value is
    // involved.
    const char* price = "0";
    const char* paid = "0";
    bool physical = false;
    QVariant supplied = false; // a bool is a tick box, anything else a value
};

// Tells just these three icons apart, so a test that expects another picture must add its key
// here.
QString iconKey(const QIcon& icon)
{
    return iconKeyAmong(icon, {"return", "delete", "givestock"});
}

} // namespace

// Fixture for the bill list tests. Each test gets its own visible payment window, puts lines in
// with addLine, and works on the list through the editor, key and mouse helpers below.
class BillEditingTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Two kinds of item, one kept in stock and one not. The difference decides between
        // "Return" and "Cancel" and whether a line has to be handed over.
        db().execute(QStringLiteral("INSERT INTO [item types] (db, k, name, isstock) VALUES "
                                    "('HQ', 'HQ.fee', 'Class fee', 0), "
                                    "('HQ', 'HQ.gi', 'Uniform', 1)"));
        // The menu takes its icons from the shared list as the window is made.
        if (menus::gIconCount() == 0)
            menus::gIconCount() = IconTheme::fillStandardIcons(menus::gIcons());
        window = std::make_unique<frmPayment>();
        window->resize(1000, 600);
        window->show();
        // Clicks and cell positions need a window that is really on screen. A failure here keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        list = window->findChild<GridView*>(QStringLiteral("tlstBills"));
        ASSERT_NE(list, nullptr);
    }

    Grid& grid() { return window->bills(); }
    int column(const char* key) { return grid().topLevel().columnIndex(QString::fromLatin1(key)); }

    int addLine(const Line& line)
    {
        BillCells::BillLine bill;
        bill.orderKey = line.k;
        // A line without a key is new. Later this decides whether a price change is marked for
        // repricing and whether a cancel drops the line or marks it.
        bill.newItem = line.k.isEmpty();
        bill.itemType = line.physical ? QStringLiteral("HQ.gi") : QStringLiteral("HQ.fee");
        bill.description = QStringLiteral("Line %1").arg(++m_lines);
        bill.price = money(line.price);
        // Owing is what remains after earlier payments: a price of 50 with 30 paid leaves 20.
        bill.owing = money(line.price) - money(line.paid);
        // A date means that the item was handed over earlier and travels with the line. A true
        // value is instead ticked on the cell below, after the line exists.
        if (line.supplied.typeId() == QMetaType::QDate)
            bill.supplyDate = line.supplied;
        window->add_order(bill);
        const int row = rowOf(bill.description);
        // A box ticked by hand.
        if (line.supplied == QVariant(true))
            grid().cell(row, BillCells::kSuppliedColumn).setCheck(Qt::Checked);
        // The tick was set on the cell directly, so the totals have to be worked out again by
        // hand.
        window->recalc();
        QCoreApplication::processEvents();
        // Looked up afresh, so the row is right even if the recalculation moved the line.
        return rowOf(bill.description);
    }

    // Gives -1 when no line has this description, which the tests use to show that a line is gone.
    int rowOf(const QString& desc)
    {
        for (int row = 0; row < grid().rowCount(); ++row)
            if (grid().text(row, QStringLiteral("desc")) == desc)
                return row;
        return -1;
    }

    // An empty or unreadable cell counts as 0.00 here, so this cannot tell a missing amount from
    // zero.
    QString amount(int row, const char* key)
    {
        return Currency::fromVariant(grid().value(row, QString::fromLatin1(key)))
            .value_or(Currency())
            .toString(2);
    }

    // The point is in viewport coordinates, and waiting events run first so that a line just added
    // has its place.
    QPoint centreOf(int row, int col)
    {
        QCoreApplication::processEvents();
        return list->visualRect(grid().itemModel()->indexOfRow(row, col)).center();
    }

    void type(int row, const char* key, const QString& text)
    {
        typeIntoCell(*list, row, QLatin1String(key), text);
    }

    void select(std::initializer_list<int> rows)
    {
        grid().clearSelection();
        for (int row : rows)
            grid().setRowSelected(row, true);
    }

    // A right click at a point of the list; the menu's entries as shown ("off" when
    // disabled), and the entry of that caption chosen when given.
    QStringList rightClick(const QPoint& at, const QString& choose = {})
    {
        QStringList shown;
        // Queued before the click, because the menu holds the click in its own event loop until it
        // closes. If no menu has opened, the returned list stays empty.
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            for (QAction* action : popup->actions()) {
                if (action->isSeparator())
                    continue;
                shown << action->text() + (action->isEnabled() ? "" : " off");
                if (action->text() == choose)
                    popup->setActiveAction(action);
            }
            // Return runs the entry made active in the loop above.
            if (!choose.isEmpty())
                QTest::keyClick(popup, Qt::Key_Return);
            // A menu left open would keep the click below from returning.
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        return shown;
    }

    std::unique_ptr<frmPayment> window;
    // Belongs to the window; do not delete it here.
    GridView* list = nullptr;
    int m_lines = 0;
};

// --- Typing into a line ------------------------------------------------------------------------

struct EditCase
{
    const char* name;
    Line line;
    const char* key; // the column typed into
    const char* typed;
    const char* price; // the line afterwards
    const char* pay;
    // A locked line keeps its typed Pay when money is allocated again.
    bool locked;
    // Marks a saved line whose price was changed. A new line has no stored price to correct, so it
    // stays false there.
    bool reprice;
    // Whether the cell typed into is bold, which marks a value entered by hand.
    bool bold;
};

TEST_F(BillEditingTest, ATypedPriceOrPayIsKeptWithinWhatTheLineOwes)
{
    // Pay is held between 0 and what is owed: -5 becomes 0.00, and 70 on a line of 50 with 10 paid
    // becomes 40.00. A price is not held to what was paid: 20 with 30 paid leaves -10.00, which is
    // handed back as Pay. Half cents go to the even cent, so 10.005 becomes 10.00 and 12.355
    // becomes 12.36.
    const EditCase cases[] = {
        {"negative pay", {"HQ.oi1", "50", "0"}, "pay", "-5", "50.00", "0.00", true, false, true},
        {"pay above owing",
         {"HQ.oi1", "50", "10"},
         "pay",
         "70",
         "50.00",
         "40.00",
         true,
         false,
         true},
        {"pay in the currency form",
         {"HQ.oi1", "50", "0"},
         "pay",
         "$12.50",
         "50.00",
         "12.50",
         true,
         false,
         true},
        {"negative price", {"", "50", "0"}, "price", "-20", "0.00", "0.00", false, false, true},
        {"price below what was paid",
         {"HQ.oi1", "50", "30"},
         "price",
         "20",
         "20.00",
         "-10.00",
         false,
         true,
         true},
        {"new line repriced", {"", "50", "0"}, "price", "40", "40.00", "0.00", false, false, true},
        {"saved line repriced",
         {"HQ.oi1", "50", "0"},
         "price",
         "40",
         "40.00",
         "0.00",
         false,
         true,
         true},
        {"price in fractions of a cent",
         {"", "50", "0"},
         "price",
         "10.005",
         "10.00",
         "0.00",
         false,
         false,
         true},
        {"pay in fractions of a cent",
         {"HQ.oi1", "50", "0"},
         "pay",
         "12.355",
         "50.00",
         "12.36",
         true,
         false,
         true},
        {"price that is no amount",
         {"HQ.oi1", "50", "0"},
         "price",
         "abc",
         "50.00",
         "0.00",
         false,
         false,
         false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the new line alone in the list, so that no other line takes part in the
        // recalculation.
        grid().clear();
        const int row = addLine(c.line);
        type(row, c.key, QString::fromLatin1(c.typed));
        EXPECT_EQ(amount(row, "price"), c.price);
        EXPECT_EQ(amount(row, "pay"), c.pay);
        EXPECT_EQ(grid().value(row, QStringLiteral("locked")).toBool(), c.locked);
        EXPECT_EQ(grid().value(row, QStringLiteral("reprice")).toBool(), c.reprice);
        EXPECT_EQ(grid().cellView(row, column(c.key)).look.bold, c.bold);
        // Money is kept in whole cents: no fraction of one is left to lock or to link.
        for (const char* key : {"price", "pay"}) {
            const Currency held = Currency::fromVariant(grid().value(row, QString::fromLatin1(key)))
                                      .value_or(Currency());
            // Rounding a value that is already whole cents must change nothing. The two-digit text
            // compared above would hide a leftover fraction.
            EXPECT_EQ(held, held.roundCents()) << key;
        }
        // Owing is worked out again with the line.
        EXPECT_EQ(amount(row, "owing"), (money(c.price) - money(c.line.paid)).toString(2));
    }
}

TEST_F(BillEditingTest, APriceOrPayThatIsNoAmountIsNamedAndTheLineKeepsWhatItHad)
{
    for (const char* key : {"price", "pay"}) {
        // A decimal comma, an exponent and plain letters are refused as they are, not read as
        // 1250, 1000 or 0.
        for (const char* typed : {"12,50", "1e3", "abc"}) {
            SCOPED_TRACE(std::string(key) + " " + typed);
            grid().clear();
            const int row = addLine({"HQ.oi1", "50", "0"});
            // Remembered and not written as a fixed amount, since Pay comes from the allocation.
            const QString payBefore = amount(row, "pay");
            QLineEdit* editor =
                typeIntoOpenEditor(*list, row, QLatin1String(key), QLatin1String(typed));
            ASSERT_NE(editor, nullptr);
            // Shown refused while it is typed.
            EXPECT_TRUE(looksRefused(*editor));
            // Drops earlier messages, so the single one expected next must come from the commit.
            dialogs().clear();
            commitEditor(editor);
            ASSERT_EQ(dialogs().messages().size(), 1);
            // The message names the column by its caption and counts rows from 1, while the grid
            // counts from 0.
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                QStringLiteral("\"%1\" in row %2 holds")
                    .arg(QLatin1String(std::string_view(key) == "pay" ? "Pay" : "Price"))
                    .arg(row + 1)))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(amount(row, "price"), "50.00");
            EXPECT_EQ(amount(row, "pay"), payBefore);
        }
    }
}

TEST_F(BillEditingTest, ClearingPayHandsTheLineBackToTheAllocation)
{
    const int row = addLine({"HQ.oi1", "50", "0"});
    // The money received is 50 and the line owes 50, so the allocation gives the line all of it.
    window->txtpay()->setText(QStringLiteral("50"));
    EXPECT_EQ(amount(row, "pay"), "50.00");

    type(row, "pay", QStringLiteral("20"));
    EXPECT_TRUE(grid().value(row, QStringLiteral("locked")).toBool());
    // The typed 20 leaves 50 - 20 = 30 of the money unassigned, which the total shows.
    EXPECT_EQ(window->lbltotal()->text(), "$30.00");
    window->recalc();
    EXPECT_EQ(amount(row, "pay"), "20.00"); // typed amounts stay

    // An empty entry is not a zero: it takes away the lock and the bold type and makes the line
    // open to the allocation again.
    type(row, "pay", QString());
    EXPECT_FALSE(grid().value(row, QStringLiteral("locked")).toBool());
    EXPECT_FALSE(grid().cellView(row, column("pay")).look.bold);
    // The money typed away comes back to the line from the next allocation on.
    window->recalc();
    EXPECT_EQ(amount(row, "pay"), "50.00");
    EXPECT_EQ(window->lbltotal()->text(), "$0.00");
}

TEST_F(BillEditingTest, ADetailEditChangesNothingElse)
{
    const int row = addLine({"HQ.oi1", "50", "0"});
    // Locks the line first, so the test can show that editing the detail leaves the lock in place.
    type(row, "pay", QStringLiteral("20"));
    // A figure a recalculation would put right again.
    grid().setValue(row, QStringLiteral("owing"), QVariant::fromValue(money("999")));

    // The commit alone: keys typed into an editor recalculate by themselves.
    grid().setValue(row, QStringLiteral("detail"), QStringLiteral("size M"));
    // The signal is sent by hand because the value was set without an editor. The wrong 999.00
    // must survive it, which shows that a committed detail does not recalculate.
    emit grid().cellEdited(row, column("detail"));
    EXPECT_EQ(grid().text(row, QStringLiteral("detail")), "size M");
    EXPECT_TRUE(grid().value(row, QStringLiteral("locked")).toBool());
    EXPECT_FALSE(grid().cellView(row, column("detail")).look.bold);
    EXPECT_EQ(amount(row, "owing"), "999.00");

    // A key typed into a cell editor works the totals out again.
    list->editCell(row, column("detail"));
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_S);
    // Price 50 with nothing paid: the recalculation has replaced the 999.00.
    EXPECT_EQ(amount(row, "owing"), "50.00");
}

TEST_F(BillEditingTest, StartingAnEditLocksThePayAndFreesThePrice)
{
    const int row = addLine({"HQ.oi1", "50", "0"});
    list->editCell(row, column("pay"));
    // The lock is set as the editor opens, before a key is pressed, so an allocation in the
    // meantime cannot change the amount under the editor.
    EXPECT_TRUE(grid().value(row, QStringLiteral("locked")).toBool());
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Item views dispose of a closed editor with deleteLater, and processEvents alone does not
    // carry that out here. Without this line the old editor would still be a child of the viewport
    // when the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    list->editCell(row, column("price"));
    // Opening the price editor is enough to release the Pay.
    EXPECT_FALSE(grid().value(row, QStringLiteral("locked")).toBool());
}

TEST_F(BillEditingTest, TickingTheSupplyBoxCountsAtOnce)
{
    // A sale to someone who is not a member waits for every goods line to be handed over.
    window->chkfor()->setChecked(false);
    // A new stock line that is not yet handed over. The 30 received cover it in full, so the
    // missing tick is what holds OK back.
    const int row = addLine({QString(), "30", "0", true, false});
    window->txtpay()->setText(QStringLiteral("30"));
    EXPECT_FALSE(window->okAllowed());

    // A real click on the box and no recalc() afterwards: the window has to react to the tick by
    // itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(row, column("supplied")));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid().cell(row, QStringLiteral("supplied")).check(), Qt::Checked);
    EXPECT_TRUE(window->okAllowed());
}

// --- Taking lines out ----------------------------------------------------------------------------

TEST_F(BillEditingTest, DeleteAndBackspaceTakeTheSelectedLinesOut)
{
    addLine({"HQ.oi1", "60", "0"});
    addLine({"HQ.oi2", "50", "0"});
    addLine({"HQ.oi3", "40", "0"});
    window->txtpay()->setText(QStringLiteral("80"));
    // The owing figure is the sum of the lines, 60 + 50 + 40, and the 80 received are not taken
    // off it.
    EXPECT_EQ(window->lblowing()->text(), "$150.00");

    list->setFocus();
    // Lines are looked up by description before each key, because taking one out moves those below
    // it up.
    select({rowOf("Line 1")});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(rowOf("Line 1"), -1);
    EXPECT_EQ(window->lblowing()->text(), "$90.00");

    select({rowOf("Line 3")});
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(window->lblowing()->text(), "$50.00");

    // With nothing selected the key must do nothing, and not fall back to the current line.
    grid().clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(grid().rowCount(), 1);
}

// --- Cancel, return and supply -------------------------------------------------------------------

struct CancelCase
{
    const char* name;
    Line line;
    const char* supplied; // afterwards; "" when the line is gone
    const char* pay;
    // Key of the icon shown in the supplied cell.
    const char* picture;
};

TEST_F(BillEditingTest, CancelOrReturnMarksSavedLinesAndDropsNewOnes)
{
    const QDate handed(2026, 11, 3);
    // A saved stock item that was handed over, earlier or by a tick in this window, becomes
    // "Return"; other saved lines become "Cancel". Either way Pay turns into minus what was paid,
    // so 10 paid gives -10.00. A line that was not saved simply disappears.
    const CancelCase cases[] = {
        {"unsaved line", {QString(), "30", "0", true, true}, "", "", ""},
        {"saved unpaid service", {"HQ.oi1", "40", "0", false, false}, "Cancel", "0.00", "delete"},
        {"supplied stock item paid",
         {"HQ.oi1", "30", "30", true, handed},
         "Return",
         "-30.00",
         "return"},
        {"stock item ticked here",
         {"HQ.oi1", "30", "10", true, true},
         "Return",
         "-10.00",
         "return"},
        {"stock item never handed over",
         {"HQ.oi1", "30", "10", true, false},
         "Cancel",
         "-10.00",
         "delete"},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid().clear();
        // No money received, so the Pay checked below comes from the cancel and not from an
        // allocation.
        window->txtpay()->clear();
        const int row = addLine(c.line);
        // The id stays with the line, whereas the row number could belong to another line, or to
        // none, once the command has run.
        const int id = grid().rowId(row);
        select({row});
        // Entry 4 of the context menu, "Return/Cancel Order(s)".
        window->popupcommand(4);
        const int now = grid().rowOfId(id);
        if (QString::fromLatin1(c.supplied).isEmpty()) {
            EXPECT_EQ(now, -1);
            continue;
        }
        ASSERT_GE(now, 0);
        const Grid::CellView supplied = grid().cellView(now, column("supplied"));
        EXPECT_EQ(supplied.text, c.supplied);
        EXPECT_EQ(iconKey(supplied.picture), c.picture);
        // A marked line is closed to editing: the tick box is gone and the supplied, price and Pay
        // cells can no longer be opened. Otherwise a typed Pay could undo the refund.
        EXPECT_EQ(supplied.look.editStart, GridEditSettings::Never);
        EXPECT_NE(supplied.look.editKind, GridEditSettings::CheckBox);
        EXPECT_EQ(amount(now, "pay"), c.pay);
        EXPECT_EQ(grid().cellView(now, column("price")).look.editStart, GridEditSettings::Never);
        EXPECT_EQ(grid().cellView(now, column("pay")).look.editStart, GridEditSettings::Never);
    }
}

TEST_F(BillEditingTest, AReturnedUniformGivesItsMoneyBackAsChange)
{
    const int uniform = addLine({"HQ.oi1", "30", "30", true, QDate(2026, 11, 3)});
    addLine({"HQ.oi2", "20", "0"});
    window->txtpay()->setText(QStringLiteral("50"));
    // The uniform is paid and owes nothing, so the other line takes 20 of the 50 and 30 are left.
    EXPECT_EQ(window->lbltotal()->text(), "$30.00");

    select({uniform});
    window->popupcommand(4);
    EXPECT_EQ(amount(uniform, "pay"), "-30.00");
    // The 30 given back are added to the 30 left over. The change field must agree with the label.
    EXPECT_EQ(window->lbltotal()->text(), "$60.00");
    EXPECT_EQ(window->change, money("60"));

    // A second cancel finds the line marked and leaves it as it is.
    window->popupcommand(4);
    EXPECT_EQ(grid().text(uniform, QStringLiteral("supplied")), "Return");
    EXPECT_EQ(amount(uniform, "pay"), "-30.00");
    EXPECT_EQ(window->lbltotal()->text(), "$60.00");
}

TEST_F(BillEditingTest, SupplyTicksOnlyLinesNotYetHandedOver)
{
    const QDate handed(2026, 11, 3);
    const int open = addLine({"HQ.oi1", "30", "0", true, false});
    const int dated = addLine({"HQ.oi2", "30", "0", true, handed});
    const int returned = addLine({"HQ.oi3", "30", "30", true, handed});
    const int cancelled = addLine({"HQ.oi4", "30", "0", false, false});
    // Marks these two first, the handed-over uniform as "Return" and the service as "Cancel", so
    // that the supply command meets both kinds.
    select({returned, cancelled});
    window->popupcommand(4);

    select({open, dated, returned, cancelled});
    window->popupcommand(1);
    EXPECT_EQ(grid().cell(open, QStringLiteral("supplied")).check(), Qt::Checked);
    // The date of an earlier handover must stay a date; a tick in its place would lose the day.
    EXPECT_EQ(grid().value(dated, QStringLiteral("supplied")), QVariant(handed));
    EXPECT_EQ(grid().text(returned, QStringLiteral("supplied")), "Return");
    EXPECT_EQ(grid().text(cancelled, QStringLiteral("supplied")), "Cancel");
}

// --- The context menu ---------------------------------------------------------------------------

TEST_F(BillEditingTest, TheMenuIsBuiltWithItsKeysAndIcons)
{
    const PopupMenu& menu = window->paymentsMenu();
    // Entries are numbered from 1 and the separator counts, which is why the commands used in
    // these tests are 1, 3 and 4, without 2.
    ASSERT_EQ(menu.count(), 4);
    EXPECT_EQ(menu.caption(1), "Supply Item(s)");
    EXPECT_EQ(menu.keyOfIndex(1), "supply");
    EXPECT_EQ(menu.caption(2), "-");
    EXPECT_EQ(menu.caption(3), "Remove Item(s) From Window\tDEL");
    EXPECT_EQ(menu.keyOfIndex(3), "remove");
    EXPECT_EQ(menu.caption(4), "Return/Cancel Order(s)");
    EXPECT_EQ(menu.keyOfIndex(4), "cancel");
    // Makes the next comparison mean something: two values of -1 would also be equal.
    EXPECT_GE(menu.iconIndex(1), 0);
    EXPECT_EQ(menu.iconIndex(1), menus::iconIndex(QStringLiteral("givestock")));
    EXPECT_EQ(menu.iconIndex(3), -1);
    EXPECT_EQ(menu.iconIndex(4), menus::iconIndex(QStringLiteral("delete")));
}

TEST_F(BillEditingTest, ARightClickOffersTheCommandsForTheSelection)
{
    const int first = addLine({"HQ.oi1", "60", "0"});
    const int second = addLine({"HQ.oi2", "50", "0"});
    addLine({"HQ.oi3", "40", "0"});

    select({first, second});
    // A right click on a line that is already selected keeps the whole selection. The captions are
    // set as the menu opens, so they follow the number of lines and differ from those it was built
    // with.
    EXPECT_EQ(rightClick(centreOf(second, column("desc"))),
              QStringList({"Supply Items", "Remove Items From Window", "Cancel/Return Orders"}));
    EXPECT_EQ(grid().selectedCount(), 2);

    // A click on a line not selected makes it the one line, and the choice runs.
    const int third = rowOf("Line 3");
    EXPECT_EQ(
        rightClick(centreOf(third, column("desc")), QStringLiteral("Remove Item From Window")),
        QStringList({"Supply Item", "Remove Item From Window", "Cancel/Return Order"}));
    EXPECT_EQ(rowOf("Line 3"), -1);
    EXPECT_EQ(grid().rowCount(), 2);

    // Empty space with nothing selected.
    grid().clearSelection();
    // A point near the lower edge of the list, well below the two lines that are left.
    const QPoint below(10, list->viewport()->height() - 5);
    EXPECT_EQ(rightClick(below), QStringList({"Supply Items off", "Remove Items From Window off",
                                              "Cancel/Return Orders off"}));
    EXPECT_EQ(grid().rowCount(), 2);
}

TEST_F(BillEditingTest, OnlyTheCommandEntriesRunCommands)
{
    addLine({"HQ.oi1", "60", "0"});
    // The line is selected, so a command run by mistake would have something to act on.
    select({0});
    // There is no entry 0, 2 is the separator and 5 lies past the end. Entry 3 then removes the
    // line.
    for (const int entry : {0, 2, 5})
        window->popupcommand(entry);
    EXPECT_EQ(grid().rowCount(), 1);
    window->popupcommand(3);
    EXPECT_EQ(grid().rowCount(), 0);
}

TEST_F(BillEditingTest, HoveringOverAPriceShowsTheExtendedPrice)
{
    const int row = addLine({"HQ.oi1", "12.50", "0"});
    auto* tips = window->findChild<cToolTip*>();
    ASSERT_NE(tips, nullptr);
    // The tip follows real mouse movement over the viewport, so the event is sent there and not to
    // the tooltip object.
    QTest::mouseMove(list->viewport(), centreOf(row, column("price")));
    QCoreApplication::processEvents();
    ASSERT_NE(tips->tooltip().window(), nullptr);
    EXPECT_EQ(tips->tooltip().window()->title(), "Extended price: $12.50");
    EXPECT_EQ(tips->lastrow(), row);

    // Away from the price there is none.
    QTest::mouseMove(list->viewport(), centreOf(row, column("desc")));
    QCoreApplication::processEvents();
    // -1 means that no row has a tip, so coming back to the same price counts as a new hover.
    EXPECT_EQ(tips->lastrow(), -1);
}

// --- Drops
// ----------------------------------------------------------------------------------------

namespace {

// Drags from a list onto the bill list and drops there whether or not the drag was taken;
// true when the list took the drag.
bool dropOn(GridView* bills, GridView* from)
{
    // The list learns from this shared state who is dragging. The dragged data holds nothing but a
    // placeholder text, and the lines are read from the source list itself.
    DragSource::set(from);
    QMimeData data;
    data.setText(QStringLiteral("rows"));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bills->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bills->viewport(), &move);
    // Accepting is not enough: the list must also agree to a copy, so that the source keeps its
    // rows.
    const bool taken = move.isAccepted() && move.dropAction() == Qt::CopyAction;
    // Sent even after a refusal, which Qt would not do in a real drag. The drop handler is thus
    // tested by itself.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bills->viewport(), &drop);
    // Ends the drag before the caller's source list can go out of scope.
    DragSource::clear();
    return taken;
}

} // namespace

TEST_F(BillEditingTest, RowsDroppedFromAnotherListAreAddedAndItsOwnAreNot)
{
    QWidget other;
    auto* orders = new GridView(&other);
    orders->setObjectName(QStringLiteral("tlstOrders"));
    Grid& source = orders->grid();
    const int order = source.addRow(QString());
    // Says what kind of row this is; the remaining cells are what a bill line for an order is made
    // from.
    source.setValue(order, BillCells::kIs, BillCells::kOrder);
    source.setValue(order, BillCells::kKey, QStringLiteral("HQ.oi9"));
    source.setValue(order, BillCells::kType, QStringLiteral("HQ.fee"));
    source.setValue(order, BillCells::kDesc, QStringLiteral("Grading fee"));
    source.setValue(order, BillCells::kPrice, QVariant::fromValue(money("25")));
    source.setValue(order, BillCells::kOwing, QVariant::fromValue(money("25")));
    // Selected, as a row is when it is picked up for a drag.
    source.setRowSelected(order, true);

    EXPECT_TRUE(dropOn(list, orders));
    ASSERT_GE(rowOf("Grading fee"), 0);
    EXPECT_EQ(window->lblowing()->text(), "$25.00");

    // A new line dragged within the list would be listed twice.
    const int fresh = addLine({QString(), "10", "0"});
    select({fresh});
    const int before = grid().rowCount();
    EXPECT_FALSE(dropOn(list, list));
    // The drop was delivered despite the refusal, so an unchanged count shows that the drop itself
    // adds nothing. The total confirms it: 25 + 10 = 35.
    EXPECT_EQ(grid().rowCount(), before);
    EXPECT_EQ(window->lblowing()->text(), "$35.00");
}
