// The transaction window's commands shown for real: what it offers when it opens, "Transaction
// for:" with the retained credit it keeps, the buttons and the label that hand the money left
// over to credit or to change, the amount boxes, the payer label's drop, the scanner, closing
// with its question and OK, and the layout.
#include "billing/Financials.h"
#include "billing/PaymentTotals.h"
#include "billing/ui/frmPayment.h"
#include "core/CashDrawer.h"
#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/SizePickerStandIn.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/MoneySchoolTest.h"
#include "tests/support/StandInWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

using Db::Currency;

namespace {

// A scanner picker that logs what the window asks of it and scans what a test hands it.
class PickerStandIn : public ScanPicker
{
public:
    // One list shared by every picker made in the program's run, so a test that compares it clears
    // it first. Tests that only scan leave their entries behind.
    static inline QStringList calls;
    using ScanPicker::ScanPicker;
    void setup() override { calls << QStringLiteral("setup"); }
    void aquire() override { calls << QStringLiteral("aquire"); }
    // The three scan methods raise the signals inherited from ScanPicker, so what follows a scan
    // is the window's own handling of it, with no device involved.
    void scanMember(const QString& key) { emit studentscan(key); }
    void scanItem(const QString& key) { emit itemscan(key); }
    void scanOther(const QString& code) { emit otherscan(code); }
};

// With the member browser and the stock library (the "Show Items Window" button brings it up),
// the windows whose list rows may be dragged onto the payer label.
class frmMonth : public QWidget, public KindStandIn<MonthWindow>
{
    Q_OBJECT
public:
    // The mark is put on the widget itself and no kind is registered with the factory, so a test
    // can make this window on its stack.
    frmMonth() { WindowKinds::mark(this, MonthKind); }
};
class frmEvent : public QWidget, public KindStandIn<EventWindow>
{
    Q_OBJECT
public:
    frmEvent() { WindowKinds::mark(this, EventKind); }
};
// Unlike the two windows above, this one also lists its interface in Q_INTERFACES, which lets
// qobject_cast find AccountWindow on it.
class frmAccount : public QWidget, public KindStandIn<AccountWindow>
{
    Q_OBJECT
    Q_INTERFACES(AccountWindow)
public:
    frmAccount() { WindowKinds::mark(this, AccountKind); }
};

} // namespace

// Holds one payment window at a time. A test calls open() first, since the helpers below work
// through the window pointer, then drives the window by its controls and reads back labels, grid
// rows, dialogs and tables.
class PaymentCommandsTest : public MoneySchoolTest
{
protected:
    void SetUp() override
    {
        MoneySchoolTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // the system accounts half loaded.
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        DBCalls::settings().gLocation = QStringLiteral("HQ.home");
    }

    void TearDown() override
    {
        // The window goes first, while the kinds and the base fixture it was opened under still
        // exist. A test that closed it leaves the pointer null, and deleting null does nothing.
        // Pickers are looked up afterwards, so only those that outlived the window are deleted
        // here.
        delete window.data();
        for (QWidget* picker : WindowFactory::loadedOfKind(SizePickerKind))
            delete picker;
        WindowFactory::unregisterKind(SizePickerKind);
        // An empty factory takes back the one a test registered, whose lambda would otherwise give
        // the next test's window a scanner.
        ScanPickers::registerFactory({});
        WindowFactory::unregisterKind(StockLibraryKind);
        MoneySchoolTest::TearDown();
    }

    // Opening again only repoints the member and does not delete the earlier window, so a test
    // that opens in a loop has to be rid of the last one first. The size is set before showing,
    // which gives the layout test a known start.
    frmPayment& open()
    {
        window = new frmPayment;
        window->resize(900, 600);
        window->show();
        return *window;
    }

    // An EXPECT is used because the ASSERT macros cannot return from a function that has a result.
    // A wrong name is reported and null comes back, so callers that use the result directly need a
    // name that exists.
    template <class Control> Control* control(const char* name)
    {
        auto* found = window->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    // A label has no click() of its own, so a press and a release are sent to it by hand. The
    // release carries no held buttons, because the left one is already up by then. Both are
    // delivered before the call returns.
    void clickLabel(const char* name)
    {
        QLabel* label = control<QLabel>(name);
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &release);
    }
    // Writes the row straight into the window's grid, with nothing in the database behind it. With
    // nothing paid and the row not locked, its full price is owed. The totals follow only from the
    // recalc at the end, as the cells are set from outside.
    void addBill(const char* price)
    {
        Grid& grid = window->bills();
        const int row = grid.addRow(QString());
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Order"));
        grid.setValue(row, QStringLiteral("price"), QVariant::fromValue(money(price)));
        grid.setValue(row, QStringLiteral("paid"), QVariant::fromValue(Currency()));
        grid.setValue(row, QStringLiteral("locked"), false);
        window->recalc();
    }
    // Compares amounts and not their spelling, so a box showing 12 and one showing 12.00 count as
    // equal.
    Currency typed(QLineEdit* box) { return TypedNumbers::amount(box->text()).value(); }
    // Closes the window as its close box does; whether it went.
    bool closeBox()
    {
        window->close();
        // A window deleted on close is only queued for deletion, and without a running event loop
        // the queue would wait. Sending those events now lets the guarded pointer turn null at
        // once. A refused close queues nothing and leaves the pointer set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }
    // Gives the titles in the order they were shown, counted from the last clear of the dialogs,
    // so a test clears them before the step it wants to judge.
    QStringList asked()
    {
        QStringList titles;
        for (const Dialogs::Message& message : dialogs().messages())
            titles << message.title;
        return titles;
    }
    // Counts the whole table, including payments a test made through pay() before opening the
    // window.
    int paymentsWritten() { return rows("SELECT k FROM [payments]").size(); }
    // A uniform of 30.00 ordered in this window, not yet saved.
    void newUniform()
    {
        window->add_items(1, QStringLiteral("HQ.gi"), QStringLiteral("Uniform"), money("30.00"),
                          money("30.00"), nullptr, QStringLiteral("Size 3"));
    }

    // A list of the window with one current row of the kind for the member.
    static GridView* listOn(QWidget& owner, const char* kind, const QString& memberKey)
    {
        // The view is a child of its owner, so it goes when the owner does, and a drop can be
        // traced from the list to the window that holds it.
        auto* view = new GridView(&owner);
        Grid& grid = view->grid();
        const int row = grid.addRow(QStringLiteral("row"));
        // A member row is its own key, while the other kinds carry a key of their own and name the
        // member in studentk. The comparison is by text, not by pointer.
        const bool member = kind == QLatin1String("Student");
        grid.setValue(row, QStringLiteral("is"), QString::fromLatin1(kind));
        grid.setValue(row, QStringLiteral("k"), member ? memberKey : QStringLiteral("HQ.o9"));
        grid.setValue(row, QStringLiteral("studentk"), memberKey);
        grid.setValue(row, QStringLiteral("membernumber"), QStringLiteral("BO"));
        grid.setValue(row, QStringLiteral("firstname"), QStringLiteral("Ben"));
        grid.setValue(row, QStringLiteral("lastname"), QStringLiteral("Okafor"));
        grid.setCurrentRow(row);
        return view;
    }
    // Drags the list's current row over the payer label and drops it there when let in;
    // null: a drag from outside the program. Whether the drag was let in as a copy.
    bool dropOnPayer(QObject* from)
    {
        QLabel* payer = window->lblPayer();
        // The label has to learn the source from here: the data dragged is the same text whatever
        // the list, and events built by hand carry no source widget. It must be set before the
        // enter event, which is the first chance to refuse.
        DragSource::set(from);
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        const QPoint at(2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(payer, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(payer, &move);
        // Read before the drop is sent, so it tells what the label answered while the drag was
        // over it. A drag event starts out ignored, so true means that the window accepted it.
        const bool copy = move.isAccepted() && move.dropAction() == Qt::CopyAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent whatever the answer was. Qt hands moves and drops only to a widget that accepted
        // the enter, so a refused drag changes nothing here.
        QApplication::sendEvent(payer, &drop);
        // Forgets the list, which belongs to a window on the test's stack and would otherwise be
        // left as a dangling source.
        DragSource::clear();
        return copy;
    }

    // Turns null by itself when the window is deleted, which is how the tests see that a close
    // went through.
    QPointer<frmPayment> window;
};

TEST_F(PaymentCommandsTest, ItOpensForNoMemberWithTheDrawerAndImportHiddenAndNoStockOrScanner)
{
    open();
    const double perPixel = Twips::twipsPerPixel();
    // Twips are fifteenths of a pixel at 96 dots per inch, so there 9000 by 6000 is 600 by 400
    // pixels. Using the real ratio keeps the check right on other screens.
    EXPECT_EQ(window->minimumSize(), QSize(cLimitWindowSize::twipsToPixels(9000, perPixel),
                                           cLimitWindowSize::twipsToPixels(6000, perPixel)));
    EXPECT_EQ(window->lblPayer()->text(), "NON-REGISTERED PERSON");
    // A bare 0 stands here until a member has been set. Once one has, even an emptied credit reads
    // as $0.00, as the unticking test shows.
    EXPECT_EQ(window->lblinitial()->text(), "0");
    EXPECT_FALSE(window->closeok);
    EXPECT_TRUE(control<QPushButton>("cmddrawer")->isHidden());
    EXPECT_TRUE(control<QPushButton>("cmdimport")->isHidden());
    QPushButton* items = control<QPushButton>("cmdshowitems");
    EXPECT_EQ(items->text(), "Show Items Window");
    EXPECT_TRUE(items->isVisible());
    EXPECT_FALSE(items->isEnabled());
    QWidget* scanner = control<QWidget>("sa");
    EXPECT_TRUE(scanner->isVisible());
    EXPECT_FALSE(scanner->isEnabled());
    // Looked up as a plain widget above because, with no factory registered, something still holds
    // the scanner's place but is no ScanPicker.
    EXPECT_EQ(qobject_cast<ScanPicker*>(scanner), nullptr);
}

TEST_F(PaymentCommandsTest, TheDrawerButtonIsOfferedOnceADrawerCanBeOpenedAndOpensIt)
{
    int opened = 0;
    CashDrawer::setOpener([&] {
        // Counted before the throw, so the failed attempt is still seen as one call.
        ++opened;
        throw talvora::Error("The drawer is jammed.");
    });
    // A guard for the end of the scope: the opener refers to the local counter and must be gone
    // before the counter is, even when an ASSERT leaves early. The pointer is never used for its
    // value. It only has to be non-null, or the deleter would not run.
    const std::unique_ptr<void, void (*)(void*)> takeBack(&opened,
                                                          [](void*) { CashDrawer::setOpener({}); });
    open();
    QPushButton* drawer = control<QPushButton>("cmddrawer");
    EXPECT_EQ(drawer->text(), "$ CashDrawer");
    EXPECT_TRUE(drawer->isVisible());
    click("cmddrawer");
    EXPECT_EQ(opened, 1);
    // Its failure is shown, and the sale goes on.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text, "The drawer is jammed.");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PaymentCommandsTest, ShowItemsWindowBringsUpTheStockLibraryOnceThereIsOneMinimisedOrNot)
{
    // Registering the kind is what enables the button, which the opening test finds disabled
    // without it.
    WindowFactory::registerKind(StockLibraryKind, [] { return new StandInStockLibrary; });
    open();
    ASSERT_TRUE(control<QPushButton>("cmdshowitems")->isEnabled());
    click("cmdshowitems");
    click("cmdshowitems");
    const QList<QWidget*> libraries = WindowFactory::loadedOfKind(StockLibraryKind);
    ASSERT_EQ(libraries.size(), 1);
    EXPECT_TRUE(libraries.first()->isVisible());
    // With no parent the library is a window in its own right and outlives the payment window, so
    // the test deletes it itself at the end.
    EXPECT_EQ(libraries.first()->parentWidget(), nullptr);
    // Minimised, it comes back when asked for.
    libraries.first()->showMinimized();
    ASSERT_TRUE(libraries.first()->isMinimized());
    click("cmdshowitems");
    EXPECT_FALSE(libraries.first()->isMinimized());
    EXPECT_TRUE(libraries.first()->isVisible());
    delete libraries.first();
}

TEST_F(PaymentCommandsTest, UntickingKeepsTheRetainedCreditAndTickingReadsTheCreditAfresh)
{
    const QString anna = school().anna;
    pay(anna, "30.00", QDate(2024, 11, 1));
    open().setup_by_studentk(anna);
    window->txtcredit()->setText(QStringLiteral("12"));
    // Keeping 12 of the credit does not lower what is available: this stays the member's full
    // 30.00.
    EXPECT_EQ(window->creditavailable, money("30.00"));

    // Unticking zeroes all that is shown for the member, yet the 12 typed is remembered for the
    // next tick.
    window->chkfor()->click();
    EXPECT_EQ(window->lblPayer()->text(), "NON-REGISTERED PERSON");
    EXPECT_EQ(typed(window->txtcredit()), Currency());
    EXPECT_FALSE(window->txtcredit()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("cmdCredit")->isEnabled());
    EXPECT_EQ(window->creditavailable, Currency());
    EXPECT_EQ(window->lblinitial()->text(), "$0.00");

    // Paid in while the box is unticked, so the two sources can be told apart. After ticking, the
    // available credit is 30.00 + 5.00 = 35.00, read anew, while the box returns to the remembered
    // 12.
    pay(anna, "5.00", QDate(2024, 11, 14));
    window->chkfor()->click();
    EXPECT_EQ(window->lblPayer()->text(), "Anna Lee (AL)");
    EXPECT_EQ(typed(window->txtcredit()), money("12"));
    EXPECT_TRUE(window->txtcredit()->isEnabled());
    EXPECT_TRUE(control<QPushButton>("cmdCredit")->isEnabled());
    EXPECT_EQ(window->creditavailable, money("35.00"));
    EXPECT_EQ(window->lblinitial()->text(), "$35.00");
}

TEST_F(PaymentCommandsTest, TheMoneyLeftOverGoesToCreditWithItsCentsOrBackToChange)
{
    const QString anna = school().anna;
    pay(anna, "20.00", QDate(2024, 11, 1));
    open().setup_by_studentk(anna);
    addBill("85.25");
    window->txtpay()->setText(QStringLiteral("100.00"));
    // The bill takes 85.25 of the 100.00 received and the 20.00 of earlier credit. What is left,
    // 120.00 - 85.25 = 34.75, counts as change until it is put in the credit box.
    EXPECT_EQ(window->allocated, money("85.25"));
    EXPECT_EQ(window->lbltotal()->text(), "$34.75");

    click("cmdCredit");
    EXPECT_EQ(typed(window->txtcredit()), money("34.75"));
    EXPECT_EQ(window->change, Currency());
    EXPECT_EQ(window->lbltotal()->text(), "$0.00");

    click("cmdCHANGE");
    EXPECT_EQ(typed(window->txtcredit()), Currency());
    EXPECT_EQ(window->lbltotal()->text(), "$34.75");

    // The caption beside the box clears it as well.
    click("cmdCredit");
    clickLabel("Label3");
    EXPECT_EQ(typed(window->txtcredit()), Currency());
    EXPECT_EQ(window->change, money("34.75"));
}

TEST_F(PaymentCommandsTest, AnAmountBoxSelectsItsWholeTextWhenItGetsTheFocus)
{
    open();
    // Focus events reach a box only in the active window, so the window is activated before either
    // box is given the focus.
    QApplication::setActiveWindow(window);
    for (QLineEdit* box : {window->txtpay(), window->txtcredit()}) {
        box->setText(QStringLiteral("12.50"));
        box->deselect();
        // The mouse reason matters: a line edit selects its own text when reached by Tab, but not
        // by mouse, so a selection here is the window's doing.
        box->setFocus(Qt::MouseFocusReason);
        // Lets anything the window queued on getting the focus run before the selection is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->selectedText(), "12.50") << box->objectName().toStdString();
    }
}

TEST_F(PaymentCommandsTest, TheScannerIsPreparedAndClaimedOnActivation)
{
    PickerStandIn::calls.clear();
    ScanPickers::registerFactory([](QWidget* parent) { return new PickerStandIn(parent); });
    open();
    auto* scanner = dynamic_cast<PickerStandIn*>(control<ScanPicker>("sa"));
    ASSERT_NE(scanner, nullptr);
    EXPECT_TRUE(scanner->isEnabled());
    // Opening alone prepares the scanner. The claim is logged only after the window becomes the
    // active one.
    EXPECT_EQ(PickerStandIn::calls, QStringList({"setup"}));
    QApplication::setActiveWindow(window);
    EXPECT_EQ(PickerStandIn::calls, QStringList({"setup", "aquire"}));
}

TEST_F(PaymentCommandsTest,
       AMemberCardSetsThePayerWithHerBillsAnItemOpensThePickerAndOtherCodesNothing)
{
    StandIn::dlgspecorder::install();
    ScanPickers::registerFactory([](QWidget* parent) { return new PickerStandIn(parent); });
    const QString ben = school().ben;
    const QString owed =
        orderItem(Item(ben, "40.00").ofType(QStringLiteral("HQ.fee"), QStringLiteral("Fee")));
    db().execNative("INSERT INTO [item types] (db, k, name, isstock) VALUES ('HQ', 'HQ.gi', "
                    "'Uniform', 1)");
    open();
    auto* scanner = dynamic_cast<PickerStandIn*>(control<ScanPicker>("sa"));
    ASSERT_NE(scanner, nullptr);

    scanner->scanOther(QStringLiteral("4006381333931"));
    // A key of another kind read as a card or an item names nothing.
    scanner->scanMember(QStringLiteral("HQ.x' OR '1'='1"));
    EXPECT_EQ(window->lblPayer()->text(), "NON-REGISTERED PERSON");
    EXPECT_EQ(window->bills().rowCount(), 0);
    EXPECT_TRUE(StandIn::dlgspecorder::setups.isEmpty());

    // Shows the contrast with a dropped payer: a scanned member brings in the unpaid items too,
    // here the one fee ordered above.
    scanner->scanMember(ben);
    EXPECT_EQ(window->payerk, ben);
    EXPECT_EQ(window->lblPayer()->text(), "Ben Okafor (BO)");
    ASSERT_EQ(window->bills().rowCount(), 1);
    EXPECT_EQ(window->bills().text(0, QStringLiteral("k")), owed);

    scanner->scanItem(QStringLiteral("HQ.gi"));
    ASSERT_EQ(StandIn::dlgspecorder::setups.size(), 1);
    EXPECT_EQ(StandIn::dlgspecorder::setups.first().itemKey, "HQ.gi");
    // The picker is set up for whoever is the payer when the item is scanned, so the member card
    // has to come first.
    EXPECT_EQ(StandIn::dlgspecorder::setups.first().memberKey, ben);
    const QList<QWidget*> pickers = WindowFactory::loadedOfKind(SizePickerKind);
    ASSERT_EQ(pickers.size(), 1);
    EXPECT_TRUE(pickers.first()->isVisible());

    // Coming back to the window puts the picker working for it in front.
    QApplication::setActiveWindow(window);
    // Gives a queued activation of the picker the chance to run before the active window is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), pickers.first());
}

TEST_F(PaymentCommandsTest, OnlyMemberListsHandAPayerToTheLabelAndTheirBillsStayOut)
{
    const QString ben = school().ben;
    // Gives Ben something unpaid, so that loading his bills on a drop would show up as a row in
    // the list.
    orderItem(Item(ben, "40.00").ofType(QStringLiteral("HQ.fee"), QStringLiteral("Fee")));
    open();
    StandInMemberBrowser browser;
    frmMonth month;
    frmEvent events;
    StandInStockLibrary stock;
    frmAccount ledger;
    // Every row dragged names Ben in studentk, the stock and ledger ones included, so those two
    // are not refused for want of a member.
    const struct
    {
        QWidget* owner;
        const char* kind;
        bool copies;
    } drags[] = {
        {&stock, "StockItem", false}, {&ledger, "Ledger", false}, {&browser, "Student", true},
        {&month, "Order", true},      {&events, "Payment", true},
    };
    for (const auto& drag : drags) {
        // Anna is put back before each drag, so a refusal shows as her key still standing and an
        // accepted drop as a change to Ben's.
        window->setup_by_studentk(school().anna);
        const bool copied = dropOnPayer(listOn(*drag.owner, drag.kind, ben));
        EXPECT_EQ(copied, drag.copies) << drag.kind;
        EXPECT_EQ(window->payerk, drag.copies ? ben : school().anna) << drag.kind;
    }
    EXPECT_EQ(window->lblPayer()->text(), "Ben Okafor (BO)");
    EXPECT_EQ(window->windowTitle(), "Transaction-Ben Okafor (BO)");
    for (int row = 0; row < window->bills().rowCount(); ++row)
        EXPECT_NE(window->bills().text(row, QStringLiteral("memberk")), ben);

    window->setup_by_studentk(school().anna);
    EXPECT_FALSE(dropOnPayer(nullptr));
    // The window's own bill list is a grid like the others, but it is no source of payers either.
    EXPECT_FALSE(dropOnPayer(window->findChild<GridView*>(QStringLiteral("tlstBills"))));
    EXPECT_EQ(window->payerk, school().anna);
}

TEST_F(PaymentCommandsTest, APayerFixedByTheOpenerTakesNoDrop)
{
    // The member browser's rows are accepted in the test above, so the refusal here comes from how
    // the window was set up and not from the list.
    open().setup(school().anna, nullptr, -1, QStringLiteral("HQ.entry1"));
    StandInMemberBrowser browser;
    EXPECT_FALSE(window->lblPayer()->isEnabled());
    EXPECT_FALSE(dropOnPayer(listOn(browser, "Student", school().ben)));
    EXPECT_EQ(window->payerk, school().anna);
}

TEST_F(PaymentCommandsTest, ClosingAsksOnlyWhenSomethingUnsavedCouldBeTaken)
{
    const QString ben = school().ben;
    orderItem(Item(ben, "40.00").ofType(QStringLiteral("HQ.fee"), QStringLiteral("Fee")));
    db().execNative("INSERT INTO [item types] (db, k, name, isstock) VALUES ('HQ', 'HQ.gi', "
                    "'Uniform', 1)");
    // In the second case 50 is to be kept as credit with nothing received, so the new line cannot
    // be paid. In the third, 100 would cover the fee of 40 and the uniform of 30, yet Cancel
    // leaves without asking.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool byCancel;
    } cases[] = {
        {"saved lines untouched, nothing received", [] {}, false},
        {"a new line the money cannot take",
         [this] {
             newUniform();
             window->txtcredit()->setText(QStringLiteral("50"));
         },
         false},
        {"Cancel with a new line and money received",
         [this] {
             newUniform();
             window->txtpay()->setText(QStringLiteral("100"));
         },
         true},
    };
    for (const auto& c : cases) {
        open().setup_by_studentk(ben);
        c.make();
        // Drops whatever was shown while the case was being made, so only questions raised by
        // closing are counted.
        dialogs().clear();
        if (c.byCancel) {
            click("cmdCancel");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Cancel has already closed the window, so the pointer may be null and only the other
        // cases may go through closeBox().
        EXPECT_TRUE(c.byCancel ? window.isNull() : closeBox()) << c.what;
        EXPECT_TRUE(asked().isEmpty()) << c.what;
        EXPECT_EQ(paymentsWritten(), 0) << c.what;
        // Does nothing after a close that worked. If one was refused, it keeps that window from
        // staying open beside the next case's.
        delete window.data();
    }
}

TEST_F(PaymentCommandsTest, CreditLeftAsChangeAsksAndNoClosesWithThePickerWritingNothing)
{
    StandIn::dlgspecorder::install();
    db().execNative("INSERT INTO [item types] (db, k, name, isstock) VALUES ('HQ', 'HQ.gi', "
                    "'Uniform', 1)");
    const QString ben = school().ben;
    pay(ben, "20.00", QDate(2024, 11, 1));
    open().setup_by_studentk(ben);
    // None of the 20.00 is marked to be kept, so all of it stands as change to hand back, and that
    // alone is enough for closing to ask.
    EXPECT_EQ(window->lbltotal()->text(), "$20.00");

    // Closing the program asks it first, and Cancel keeps everything open.
    dialogs().answer(Dialogs::Cancel);
    EXPECT_FALSE(Routines::formsMayClose());
    dialogs().answer(Dialogs::Cancel);
    EXPECT_FALSE(closeBox());
    EXPECT_EQ(asked(), QStringList({"Save Transaction?", "Save Transaction?"}));
    const Dialogs::Message question = dialogs().messages().first();
    EXPECT_EQ(question.text, "Do you wish to save changes?");
    EXPECT_EQ(question.buttons, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
    EXPECT_EQ(question.icon, Dialogs::Icon::None);

    // Opens the picker through the window's own entry for a scanned item, so no scanner has to be
    // registered.
    window->new_scanitem(QStringLiteral("HQ.gi"));
    QPointer<QWidget> picker = WindowFactory::loadedOfKind(SizePickerKind).value(0);
    ASSERT_TRUE(picker);
    dialogs().clear();
    dialogs().answer(Dialogs::No);
    EXPECT_TRUE(closeBox());
    EXPECT_EQ(asked(), QStringList({"Save Transaction?"}));
    // Either outcome will do: the picker may be deleted with the window or only hidden.
    EXPECT_TRUE(picker.isNull() || !picker->isVisible());
    // The one row is the 20.00 paid in before the window was opened.
    EXPECT_EQ(paymentsWritten(), 1);
}

TEST_F(PaymentCommandsTest, YesSavesAndASaveThatDoesNotGoThroughKeepsTheWindowAndItsMoney)
{
    const QString ben = school().ben;
    pay(ben, "20.00", QDate(2024, 11, 1));
    open().setup_by_studentk(ben);

    dialogs().answer(Dialogs::Yes);
    // Yes starts the save, but the change still has to be confirmed. Cancelling there stops the
    // save and the close together.
    dialogs().answer(Dialogs::Cancel);
    EXPECT_FALSE(closeBox());
    EXPECT_EQ(asked(), QStringList({"Save Transaction?", "Change Required"}));

    // A write that fails has rolled back before it is shown.
    dialogs().clear();
    // One answer for the save question, one for the change to hand back and one for the error that
    // is then shown.
    for (Dialogs::Button answer : {Dialogs::Yes, Dialogs::Ok, Dialogs::Ok})
        dialogs().answer(answer);
    db().failStatement(1);
    EXPECT_FALSE(closeBox());
    db().clearFailure();
    EXPECT_TRUE(dialogs().wasAsked("Critical Error"));
    // No transaction may be left open after the failure, since the window stays in use and the
    // next attempt saves through the same connection.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(paymentsWritten(), 1);
    EXPECT_EQ(window->lbltotal()->text(), "$20.00");

    dialogs().clear();
    dialogs().answer(Dialogs::Yes);
    dialogs().answer(Dialogs::Ok);
    EXPECT_TRUE(closeBox());
    // Each row is its columns joined by a bar. The payout is written as a second, negative
    // payment, so the two sum to zero and no credit remains.
    EXPECT_EQ(rows("SELECT amount, notes FROM [payments] ORDER BY id"),
              QStringList({"20|", "-20|Payout"}));
}

TEST_F(PaymentCommandsTest, OkIsOfferedWhenTheMoneyCoversTheBillsAndSavesAndCloses)
{
    const QString ben = school().ben;
    const QString owed =
        orderItem(Item(ben, "40.00").ofType(QStringLiteral("HQ.fee"), QStringLiteral("Fee")));
    open().setup_by_studentk(ben);
    // Keeping 5 with nothing received leaves the money short, so OK is off. With 0 kept and 40
    // received, the fee of 40 is met exactly, no change is left over, and OK saves without a
    // question.
    window->txtcredit()->setText(QStringLiteral("5"));
    EXPECT_FALSE(window->cmdOK()->isEnabled());
    window->txtcredit()->setText(QStringLiteral("0"));
    window->txtpay()->setText(QStringLiteral("40"));
    ASSERT_TRUE(window->cmdOK()->isEnabled());
    click("cmdOK");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(rows("SELECT amount FROM [payment link] WHERE [order] = ?", {owed}),
              QStringList({"40"}));
}

TEST_F(PaymentCommandsTest, ClosingWithTheCaretInTheAmountSavesWhatWasShownOrRefuses)
{
    // A default-made QLocale copies the current default, which is put back after the loop.
    const QLocale before;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case
    {
        QLocale locale;
        const char* typed;
        const char* change;     // shown, and given back when saved; none shown when refused
        QStringList payments;   // written; none when nothing is taken
        const char* refusedBox; // the box named when the text is no amount
    };
    // The bill is 10.00 in each case. In German the comma marks decimals, so 12,50 leaves 2.50; in
    // US English it groups thousands, so 1,000 leaves 990 and 12,50 is no amount. A trailing minus
    // makes 5- mean -5. Of the last three, one is above the largest Currency, one is exactly that,
    // and one is a cent over a million million, so the box refuses well below what the type can
    // hold.
    const Case cases[] = {
        {us, "12,50", "0", {}, "Amount Received"},
        {de, "12,50", "2.50", {"12.5|", "-2.5|Payout"}, nullptr},
        {us, "1,000", "990", {"1000|", "-990|Payout"}, nullptr},
        {us, "5-", "-5", {}, nullptr},
        {de, "5-", "-5", {}, nullptr},
        {us, "922337203685478", "0", {}, "Amount Received"},
        {us, "922337203685477.5807", "0", {}, "Amount Received"},
        {us, "1000000000000.01", "0", {}, "Amount Received"},
    };
    const QString ben = school().ben;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + c.locale.name().toStdString());
        // Set before the window opens, so it reads and shows amounts by the case's own rules.
        QLocale::setDefault(c.locale);
        // Each case starts with no credit and one unpaid item. The links go first, as they refer
        // to the other rows.
        db().execNative("DELETE FROM [payment link]");
        db().execNative("DELETE FROM [payments]");
        db().execNative("DELETE FROM [order items]");
        const QString owed =
            orderItem(Item(ben, "10.00").ofType(QStringLiteral("HQ.fee"), QStringLiteral("Fee")));
        open().setup_by_studentk(ben);
        window->txtpay()->setFocus();
        window->txtpay()->setText(QString::fromLatin1(c.typed));
        const Currency change = money(c.change);
        // A refused text leaves the total blank rather than zero. The expected text is formatted
        // under the same locale, so its signs match the case.
        EXPECT_EQ(window->lbltotal()->text(),
                  c.refusedBox
                      ? QString()
                      : Db::jetFormat(QVariant::fromValue(change), QStringLiteral("Currency"))
                            .toString());
        // The text stays as typed while the caret is in the box: tidying it at this point would
        // disturb someone still typing.
        EXPECT_EQ(window->txtpay()->text(), QString::fromLatin1(c.typed)) << "the caret's box";
        // Bold type is the mark of a text that is refused. A negative amount is still an amount
        // and stays plain.
        EXPECT_EQ(window->txtpay()->font().bold(), c.refusedBox != nullptr);

        dialogs().clear();
        if (!c.payments.isEmpty()) {
            dialogs().answer(Dialogs::Yes);
            dialogs().answer(Dialogs::Ok);
        }
        if (c.refusedBox)
            dialogs().answer(Dialogs::Cancel);
        const bool closed = closeBox();
        // Checked before the second close below, so it also proves that the refused cases wrote
        // nothing on the first try.
        EXPECT_EQ(rows("SELECT amount, notes FROM [payments] ORDER BY id"), c.payments);
        if (c.refusedBox) {
            // Nothing is saved from it: closing can only drop it, and says so. Cancel keeps the
            // window with the text as typed; OK closes it with nothing written.
            EXPECT_FALSE(closed);
            ASSERT_EQ(dialogs().messages().size(), 1);
            const Dialogs::Message said = dialogs().messages()[0];
            EXPECT_EQ(said.title, QStringLiteral("Close Without Saving"));
            EXPECT_TRUE(said.text.contains(QString::fromLatin1(c.refusedBox)))
                << said.text.toStdString();
            EXPECT_TRUE(said.text.contains(QString::fromLatin1(c.typed)))
                << said.text.toStdString();
            EXPECT_EQ(said.buttons, Dialogs::Ok | Dialogs::Cancel);
            EXPECT_EQ(window->txtpay()->text(), QString::fromLatin1(c.typed));
            EXPECT_FALSE(window->cmdOK()->isEnabled());
            dialogs().answer(Dialogs::Ok);
            EXPECT_TRUE(closeBox());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            EXPECT_TRUE(rows("SELECT amount FROM [payments]").isEmpty());
        } else if (!c.payments.isEmpty()) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(asked(), QStringList({"Save Transaction?", "Change Required"}));
            EXPECT_TRUE(dialogs().messages()[1].text.startsWith(
                Db::jetFormat(QVariant::fromValue(change), QStringLiteral("Currency")).toString()));
            // Only the bill's 10 is linked to the item, not the sum received. The rest went out
            // again as the payout row.
            EXPECT_EQ(rows("SELECT amount FROM [payment link] WHERE [order] = ?", {owed}),
                      QStringList({"10"}));
        } else {
            // Less than nothing received: nothing can be taken, so nothing is offered.
            EXPECT_TRUE(closed);
            EXPECT_TRUE(asked().isEmpty());
        }
        // Holds for every case: either nothing was written, or received less payout equals the
        // bill, as in 12.50 - 2.50 = 10.00.
        EXPECT_EQ(Billing::creditof(ben), Currency()) << "the member's credit";
        delete window.data();
    }
    QLocale::setDefault(before);
}

TEST_F(PaymentCommandsTest, TheBillListFillsTheWindowAndTheAmountPanelKeepsToTheRight)
{
    open();
    const char* onTheRight[] = {"vwhen",     "sa",         "cmdshowitems", "Label1",    "txtpay",
                                "Label2",    "lblinitial", "Label7",       "lblalloc",  "Label3",
                                "txtcredit", "lblchange",  "lbltotal",     "cmdCredit", "cmdCHANGE",
                                "Label6",    "lblowing",   "cmdOK",        "cmdCancel"};
    const char* atTheFoot[] = {"cmdOK", "cmdCancel"};
    // Positions are mapped to the window, so controls inside different parents can be compared on
    // one scale.
    const auto geometry = [&](const char* name) {
        QWidget* widget = control<QWidget>(name);
        return QRect(widget->mapTo(window, QPoint()), widget->size());
    };
    const auto all = [&] {
        std::map<std::string, QRect> places;
        for (const char* name : onTheRight)
            places[name] = geometry(name);
        for (const char* name : {"tlstBills", "lblPayer", "chkfor"})
            places[name] = geometry(name);
        return places;
    };
    // Lets the first layout finish, or the later differences would include its settling.
    QCoreApplication::processEvents();
    const auto before = all();

    const int wider = Twips::toPixels(1000);
    window->resize(window->width() + wider, window->height());
    QCoreApplication::processEvents();
    const auto widened = all();
    // The amount panel moves by the whole gain in width and keeps its size, while the bill list
    // and payer label keep their left edge and stretch by the same gain.
    for (const char* name : onTheRight)
        EXPECT_EQ(widened.at(name), before.at(name).translated(wider, 0)) << name;
    for (const char* name : {"tlstBills", "lblPayer"})
        EXPECT_EQ(widened.at(name), before.at(name).adjusted(0, 0, wider, 0)) << name;
    EXPECT_EQ(widened.at("chkfor"), before.at("chkfor"));

    const int taller = Twips::toPixels(500);
    window->resize(window->width(), window->height() + taller);
    QCoreApplication::processEvents();
    const auto lengthened = all();
    // Compared with the widened places and not the first ones, so that only the change in height
    // counts. The two buttons at the foot move down, the bill list grows, and everything else
    // stays put.
    for (const auto& [name, place] : widened) {
        const bool foot =
            std::find_if(std::begin(atTheFoot), std::end(atTheFoot),
                         [&own = name](auto n) { return own == n; }) != std::end(atTheFoot);
        if (foot)
            EXPECT_EQ(lengthened.at(name), place.translated(0, taller)) << name;
        else if (name == "tlstBills")
            EXPECT_EQ(lengthened.at(name), place.adjusted(0, 0, 0, taller));
        else
            EXPECT_EQ(lengthened.at(name), place) << name;
    }
}

#include "PaymentCommandsTest.moc"
