// The window openers: reuse of the open window by its key, new windows made through the
// factories and loaded in the right order, declined and failed loads that leave nothing behind.
#include "core/Session.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "tests/core/OpenerWindows.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QGuiApplication>

using namespace openertest;

// Drives the Routines openers against test windows that write their calls to one shared callLog().
// SetUp empties that log, resets the windows' static switches and registers a factory for six
// kinds; tests of other kinds add their own factory first. A test then calls an opener and
// compares two things: the windows WindowFactory lists as loaded for the kind, and the log, whose
// order shows whether loading came before showing. TearDown deletes the windows the factories
// made, so no test finds a window to reuse from an earlier one.
class OpenersTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // The log and the switches below outlive the fixture. A test that sets failLoad to true or
        // accept to false does not set it back, so the next one depends on this reset.
        callLog().clear();
        frmStudent::failLoad = false;
        frmReport::accept = true;
        frmItemEdit::accept = true;
        // Purchase order, stock item and location editor are left out here.
        // AKindWithoutAFactoryOpensNothing counts on StockItemKind having no factory.
        add<frmStudent>(StudentKind);
        add<frmReport>(ReportKind);
        add<frmPayment>(PaymentKind);
        add<frmEvent>(EventKind);
        add<dlgcontractconfig>(ContractConfigKind);
        add<dlgfee>(FeeKind);
    }

    void TearDown() override
    {
        WindowFactory::reset();
        // topLevelWidgets() returns a list of its own, so deleting windows does not disturb the
        // loop. Only widgets with the mark set in add() are deleted; other top-level widgets
        // belong to someone else.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->property("openerTestWindow").toBool())
                delete w;
        }
        TalvoraTest::TearDown();
    }

    // Window is named by the caller, while Interface and Base are deduced from the kind, as in
    // add<frmStudent>(StudentKind). The lambda captures nothing because Window is a template
    // argument.
    template <class Window, class Interface, class Base>
    static void add(const WindowKind<Interface, Base>& kind)
    {
        WindowFactory::registerKind(kind, [] {
            auto* w = new Window;
            // The mark TearDown looks for; a window made without it would stay loaded for the next
            // test.
            w->setProperty("openerTestWindow", true);
            return w;
        });
    }

    // Hidden windows count as loaded too, which lets the tests hide a window and still expect it
    // to be found and reused.
    static QList<QWidget*> open(const WindowKindBase& kind)
    {
        return WindowFactory::loadedOfKind(kind);
    }
};

TEST_F(OpenersTest, OpenStudentReusesTheWindowOfTheSameMemberAndMakesOneForEachNewMember)
{
    Routines::openstudent(QStringLiteral("HQ.7"), QStringLiteral("HQ.art1"));
    ASSERT_EQ(open(StudentKind).size(), 1);
    QWidget* first = open(StudentKind).first();
    EXPECT_TRUE(first->isVisible());
    // Load first, then show. The empty text and the 0 in the middle come from the opener, as the
    // call passes two keys only.
    EXPECT_EQ(callLog(),
              QStringList({"frmStudent.set_student(HQ.7,,0,HQ.art1)", "frmStudent.shown"}));

    callLog().clear();
    // Hidden first, so that being visible afterwards proves the reuse showed it again, and so that
    // a new "shown" entry is logged.
    first->hide();
    // The second key differs from the first call's, yet the window is reused: the member key alone
    // decides the match.
    Routines::openstudent(QStringLiteral("HQ.7"), QStringLiteral("HQ.art2"));
    EXPECT_EQ(open(StudentKind), QList<QWidget*>({first}));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(callLog(), QStringList({"frmStudent.shown"})) << "a reused window is not reloaded";

    // Two calls with an empty key add two windows, 1 + 2 = 3, since the second does not match the
    // first. HQ.8 below then makes the fourth.
    Routines::openstudent(QString(), QString());
    Routines::openstudent(QString(), QString());
    EXPECT_EQ(open(StudentKind).size(), 3) << "an empty key never matches";
    Routines::openstudent(QStringLiteral("HQ.8"), QString());
    EXPECT_EQ(open(StudentKind).size(), 4);
    // A null override cursor means that each hourglass set while loading was taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OpenersTest, OpenPaymentReusesOnlyWhenPayerAndFixedPayerBothMatch)
{
    FakeList members;
    // The log names a list by its object name, so this name is what the expected entries contain.
    members.setObjectName(QStringLiteral("tlstMonth"));
    Routines::openpayment(QStringLiteral("HQ.7"), &members, 3, nullptr, QStringLiteral("HQ.g1"));
    ASSERT_EQ(open(PaymentKind).size(), 1);
    QWidget* first = open(PaymentKind).first();
    EXPECT_EQ(callLog().first(), "frmPayment.setup(HQ.7,tlstMonth,3,HQ.g1)");

    struct Case
    {
        const char* payer;
        const char* fixedPayer;
        bool reused;
    };
    // One payment window is open before the loop. The first row matches it on both keys and adds
    // none; the other four differ in at least one key from all windows open by then, so the loop
    // ends with 1 + 4 = 5 windows.
    const Case cases[] = {
        {"HQ.7", "HQ.g1", true},  {"HQ.7", "", false},  {"HQ.7", "HQ.g2", false},
        {"HQ.8", "HQ.g1", false}, {"", "HQ.g1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payer) + " / " + c.fixedPayer);
        callLog().clear();
        // Counted anew for each row, because the windows of earlier rows stay open.
        const qsizetype before = open(PaymentKind).size();
        Routines::openpayment(QLatin1String(c.payer), nullptr, -1, nullptr,
                              QLatin1String(c.fixedPayer));
        EXPECT_EQ(open(PaymentKind).size(), c.reused ? before : before + 1);
        EXPECT_EQ(callLog().filter(QStringLiteral("setup")).size(), c.reused ? 0 : 1);
    }
    // The log was last emptied at the start of the final row, so it holds that row's setup: empty
    // payer, no list, index -1 and fixed payer HQ.g1.
    EXPECT_TRUE(callLog().contains("frmPayment.setup(,none,-1,HQ.g1)"))
        << "no source list reaches the window as none";

    // Dropped rows reach the reused window too.
    callLog().clear();
    first->hide();
    FakeList stock;
    stock.setObjectName(QStringLiteral("tlstStock"));
    // Five windows are open and just the first has this pair of keys. The drop comes after the
    // show, and no setup is logged, so the rows are added to the window as it stands.
    Routines::openpayment(QStringLiteral("HQ.7"), nullptr, -1, &stock, QStringLiteral("HQ.g1"));
    EXPECT_EQ(callLog(), QStringList({"frmPayment.shown", "frmPayment.drop(tlstStock)"}));
    EXPECT_EQ(open(PaymentKind).first(), first);
}

TEST_F(OpenersTest, OpenReportWithTheCopyFlagNeverReusesAndADeclinedLoadShowsNothing)
{
    Routines::openreport(QStringLiteral("HQ.r1"), false, QStringLiteral("HQ.f1"));
    ASSERT_EQ(open(ReportKind).size(), 1);
    // The cast holds because the factory registered for ReportKind makes frmReport windows.
    auto* original = static_cast<frmReport*>(open(ReportKind).first());
    EXPECT_EQ(original->parentk, "HQ.f1");

    callLog().clear();
    Routines::openreport(QStringLiteral("HQ.r1"), true, QStringLiteral("HQ.f2"));
    ASSERT_EQ(open(ReportKind).size(), 2);
    // The newest window is last in the list, so this is the copy and first() remains the original.
    auto* copy = static_cast<frmReport*>(open(ReportKind).last());
    // The copy is loaded under the original's key, then duplicated, and shown last. Duplicating
    // changes its key to "copy of HQ.r1", so a later search for HQ.r1 finds the original alone.
    EXPECT_EQ(callLog(), QStringList({"frmReport.setreport(HQ.r1)", "frmReport.duplicate",
                                      "frmReport.shown"}));
    EXPECT_EQ(copy->k, "copy of HQ.r1");
    EXPECT_EQ(copy->parentk, "HQ.f2");

    callLog().clear();
    original->hide();
    Routines::openreport(QStringLiteral("HQ.r1"), false, QString());
    EXPECT_EQ(open(ReportKind).size(), 2) << "without the flag the open report is reused";
    EXPECT_EQ(callLog(), QStringList({"frmReport.shown"}));

    // HQ.gone matches no open report, so both calls make a new window, with and without the copy
    // flag. Each load is declined, the window goes again, and duplicate is not reached.
    frmReport::accept = false;
    callLog().clear();
    Routines::openreport(QStringLiteral("HQ.gone"), true, QString());
    Routines::openreport(QStringLiteral("HQ.gone"), false, QString());
    EXPECT_EQ(open(ReportKind).size(), 2) << "a declined window is not left loaded";
    EXPECT_FALSE(callLog().contains("frmReport.shown"));
    EXPECT_FALSE(callLog().contains("frmReport.duplicate"));
}

// The entry "in 2023" records the year the window stood on when setevent ran, which proves the
// year was set first. On reuse neither the year 2025 nor the event is applied again; the window is
// shown and the other member highlighted.
TEST_F(OpenersTest, OpenEventShowsANewWindowOnTheYearBeforeChoosingTheEvent)
{
    Routines::openevent(QStringLiteral("HQ.e1"), 2023, QStringLiteral("HQ.7"));
    EXPECT_EQ(callLog(), QStringList({"frmEvent.shown", "frmEvent.setevent(HQ.e1) in 2023",
                                      "frmEvent.inited", "frmEvent.highlightstudent(HQ.7)"}));

    callLog().clear();
    open(EventKind).first()->hide();
    Routines::openevent(QStringLiteral("HQ.e1"), 2025, QStringLiteral("HQ.9"));
    EXPECT_EQ(open(EventKind).size(), 1);
    EXPECT_EQ(callLog(), QStringList({"frmEvent.shown", "frmEvent.highlightstudent(HQ.9)"}));
}

TEST_F(OpenersTest, ANewContractRequirementTakesTheListsMembersAndStartsToday)
{
    FakeList members;
    members.setObjectName(QStringLiteral("tlstContracts"));
    Routines::opencontractconfig(QString(), &members);
    ASSERT_EQ(open(ContractConfigKind).size(), 1);
    auto* dialog = static_cast<dlgcontractconfig*>(open(ContractConfigKind).first());
    EXPECT_EQ(callLog(), QStringList({"dlgcontractconfig.addStudents(tlstContracts)",
                                      "dlgcontractconfig.setpayer(tlstContracts)",
                                      "dlgcontractconfig.shown"}));
    // The expected day is a constant, so the test depends on the program's notion of today being
    // fixed and not on the machine's date.
    EXPECT_EQ(dialog->vfrom->date(), QDate(2024, 11, 15));

    callLog().clear();
    // The dialog opened with an empty key does not match HQ.c1, so the first call makes a second
    // dialog and the next call reuses that one: two dialogs, one setcontractrel.
    Routines::opencontractconfig(QStringLiteral("HQ.c1"), &members);
    Routines::opencontractconfig(QStringLiteral("HQ.c1"), &members);
    EXPECT_EQ(open(ContractConfigKind).size(), 2);
    EXPECT_EQ(callLog().filter(QStringLiteral("setcontractrel")).size(), 1);
}

TEST_F(OpenersTest, OpenPurchaseOrderAddsDroppedRowsOnlyToANewOrder)
{
    add<frmPurchaseOrder>(PurchaseOrderKind);
    FakeList stock;
    stock.setObjectName(QStringLiteral("tlstStock"));
    // Here the dropped rows go in before the window is shown, unlike openpayment, which drops them
    // after the show.
    Routines::openpurchaseorder(QString(), QStringLiteral("HQ.s1"), &stock);
    EXPECT_EQ(callLog(),
              QStringList({"frmPurchaseOrder.set_PO(,HQ.s1)",
                           "frmPurchaseOrder.addDropItems(tlstStock)", "frmPurchaseOrder.shown"}));

    Routines::openpurchaseorder(QStringLiteral("HQ.o1"), QStringLiteral("HQ.s1"), nullptr);
    ASSERT_EQ(open(PurchaseOrderKind).size(), 2);
    // The last window is the order HQ.o1. Hiding it lets the reuse log its "shown" entry; the
    // stock list passed with that call must leave no addDropItems entry.
    open(PurchaseOrderKind).last()->hide();
    callLog().clear();
    Routines::openpurchaseorder(QStringLiteral("HQ.o1"), QString(), &stock);
    EXPECT_EQ(open(PurchaseOrderKind).size(), 2);
    EXPECT_EQ(callLog(), QStringList({"frmPurchaseOrder.shown"}))
        << "an open order is brought forward as it is";
}

TEST_F(OpenersTest, OpenStockItemShowsAnAcceptedEditorAndSelectsTheSizeOnReuse)
{
    add<frmItemEdit>(StockItemKind);
    Routines::openstockitem(QStringLiteral("HQ.i1"), QStringLiteral("HQ.cat"));
    ASSERT_EQ(open(StockItemKind).size(), 1);
    QWidget* editor = open(StockItemKind).first();
    EXPECT_EQ(callLog(), QStringList({"frmItemEdit.set_icon(HQ.i1,HQ.cat)", "frmItemEdit.shown"}));

    callLog().clear();
    editor->hide();
    // On reuse set_icon is not called again. The window is shown and then told which item to
    // select, as several sizes can share one editor.
    Routines::openstockitem(QStringLiteral("HQ.i1"), QString());
    EXPECT_EQ(open(StockItemKind), QList<QWidget*>({editor}));
    EXPECT_EQ(callLog(), QStringList({"frmItemEdit.shown", "frmItemEdit.selectSize(HQ.i1)"}));

    // The item's family is open in another editor: the new one goes again unseen.
    frmItemEdit::accept = false;
    callLog().clear();
    Routines::openstockitem(QStringLiteral("HQ.i2"), QStringLiteral("HQ.cat"));
    EXPECT_EQ(callLog(), QStringList({"frmItemEdit.set_icon(HQ.i2,HQ.cat)"}));
    EXPECT_EQ(open(StockItemKind), QList<QWidget*>({editor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OpenersTest, OpenDojangLoadsEveryLocationIntoTheOneSharedEditor)
{
    add<frmDojang>(DojangKind);
    QWidget options;
    options.setObjectName(QStringLiteral("frmOptions"));
    Routines::opendojang(QStringLiteral("HQ.d1"), &options);
    // An empty key and no options window still load into the same editor. No second "shown" is
    // logged because the editor is already visible.
    Routines::opendojang(QString(), nullptr);
    EXPECT_EQ(open(DojangKind).size(), 1);
    EXPECT_EQ(callLog(), QStringList({"frmDojang.set_dojang(HQ.d1,frmOptions,none)",
                                      "frmDojang.shown", "frmDojang.set_dojang(,none,none)"}));

    // Closed and gone, it is made again at the next use.
    delete open(DojangKind).first();
    // The opener must notice that its shared editor was deleted elsewhere; holding on to the old
    // pointer would load into a destroyed window.
    Routines::opendojang(QStringLiteral("HQ.d2"), nullptr);
    EXPECT_EQ(open(DojangKind).size(), 1);
    EXPECT_EQ(callLog().last(), "frmDojang.shown");
}

TEST_F(OpenersTest, TheNextLoginMakesALocationEditorOfItsOwn)
{
    add<frmDojang>(DojangKind);
    Routines::opendojang(QStringLiteral("HQ.d1"), nullptr);
    ASSERT_EQ(open(DojangKind).size(), 1);
    QWidget* first = open(DojangKind).first();

    // The shared editor belongs to the login session, not to the process. After the reset the
    // first editor is still loaded, so the opener cannot simply take any open window of the kind:
    // there are two now.
    Session::reset();
    callLog().clear();
    Routines::opendojang(QStringLiteral("HQ.d2"), nullptr);
    ASSERT_EQ(open(DojangKind).size(), 2);
    EXPECT_TRUE(open(DojangKind).contains(first));
    EXPECT_EQ(callLog(), QStringList({"frmDojang.set_dojang(HQ.d2,none,none)", "frmDojang.shown"}))
        << "the first login's editor is not loaded again";
}

TEST_F(OpenersTest, OpenFeeShowsANewDialogModallyOverItsOwnerAndReturnsAfterIt)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("frmFees"));
    // Cleared so that a value left by an earlier exec cannot satisfy the comparison with &owner
    // below.
    dlgfee::parentAtExec = nullptr;
    Routines::openfee(QStringLiteral("HQ.f1"), &owner, QStringLiteral("HQ.cat"));
    EXPECT_EQ(callLog(), QStringList({"dlgfee.set_fee(HQ.f1,frmFees,HQ.cat)", "dlgfee.exec"}));
    EXPECT_EQ(dlgfee::parentAtExec, &owner);
    EXPECT_TRUE(dlgfee::modalAtExec);
    // The dialog was a child of the owner while it ran. Finding none now shows that it was deleted
    // before openfee returned, not left for the owner's destruction.
    EXPECT_TRUE(owner.findChildren<dlgfee*>().isEmpty()) << "the closed dialog is gone";
}

TEST_F(OpenersTest, AKindWithoutAFactoryOpensNothing)
{
    // Three ways to have no factory: removed again, never registered, and left out of SetUp. Each
    // call returns without an exception and without touching the log.
    WindowFactory::unregisterKind(StudentKind);
    Routines::openstudent(QStringLiteral("HQ.7"), QString());
    Routines::opensupplier(QStringLiteral("HQ.s1")); // never registered
    Routines::openstockitem(QStringLiteral("HQ.i1"), QString());
    EXPECT_TRUE(open(StudentKind).isEmpty());
    EXPECT_TRUE(callLog().isEmpty());
}

TEST_F(OpenersTest, AFailingLoadReachesTheCallerAndLeavesNoWindowOrHourglass)
{
    frmStudent::failLoad = true;
    // The exception passes through the opener, which must delete the half-loaded window and
    // restore the cursor on the way out.
    EXPECT_THROW(Routines::openstudent(QStringLiteral("HQ.7"), QString()), std::runtime_error);
    EXPECT_TRUE(open(StudentKind).isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
