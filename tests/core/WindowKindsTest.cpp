// The kind table: what the framework reads of each kind of window (minimum size, main list,
// lazy fill, picture drops, the exit question), the names saved in layout rows, and the kind a
// window carries once it is marked or made by its factory.
#include "core/ui/WindowKinds.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/WindowFactory.h"
#include "tests/support/TalvoraTest.h"

#include <QSet>
#include <QWidget>
#include <memory>

namespace {

// Compares the kinds, the lookups by name and the windows that carry a kind with values written
// out here. The first two tests read the table alone. The last two put kinds on real widgets, by
// marking them or through the factory, and read them back from the window or from a control on it.
// The factory's registrations belong to the whole program, so they are dropped after each test.
class WindowKindsTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        // The test body's widgets are already gone here, so the factory is reset with no window of
        // the test still open.
        WindowFactory::reset();
        TalvoraTest::TearDown();
    }
};

TEST_F(WindowKindsTest, TraitsOfTheKinds)
{
    struct Case
    {
        const WindowKindBase* kind;
        // In twips, 1440 to the inch: 3000 wide is a little over two inches. An empty entry is a
        // default QSize, which is -1 by -1 and not 0 by 0, so a kind without a minimum must leave
        // its size unset to match.
        QSize minimumTwips;
        bool mainList, lazyFill, takesPictures, asksExit;
    };
    // The rows are written out, not taken from WindowKinds::all(), so a new kind's traits are
    // checked only once it has a row here.
    const Case cases[] = {
        {&MemberListKind, {3000, 5000}, true, true, true, true},
        {&MonthKind, {9200, 3000}, true, true, true, true},
        {&EventKind, {6000, 2000}, true, true, true, true},
        {&ContractsKind, {5000, 3000}, true, true, false, true},
        {&AccountKind, {2000, 2000}, false, false, false, true},
        {&SupplierKind, {8000, 5800}, false, false, false, true},
        {&SuppliersKind, {5000, 4000}, false, false, false, true},
        {&PaymentKind, {9000, 6000}, false, false, false, false},
        {&FeesKind, {3000, 2000}, false, false, false, false},
        {&FeeModifyKind, {10000, 6000}, false, false, false, false},
        {&ScheduleKind, {7455, 6420}, false, false, false, false},
        {&StockLibraryKind, {6000, 2000}, false, false, false, false},
        {&PurchaseOrderKind, {7590, 5000}, false, false, false, false},
        {&ReportsKind, {2000, 2000}, false, false, false, false},
        {&ReportKind, {9500, 4300}, false, false, false, false},
        {&ReportPreviewKind, {6750, 4400}, false, false, false, false},
        {&DojangsKind, {2000, 2000}, false, false, false, false},
        {&TodoKind, {2000, 2000}, false, false, false, false},
        {&StudentKind, {}, false, false, false, false},
        {&ContractConfigKind, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind->name().toStdString());
        const WindowTraits& t = c.kind->traits();
        EXPECT_EQ(t.minimumTwips, c.minimumTwips);
        EXPECT_EQ(t.mainList, c.mainList);
        EXPECT_EQ(t.lazyFill, c.lazyFill);
        EXPECT_EQ(t.takesPictures, c.takesPictures);
        EXPECT_EQ(t.asksExit, c.asksExit);
    }
}

TEST_F(WindowKindsTest, EveryKindHasItsOwnNameAndIsFoundByIt)
{
    QSet<QString> names;
    for (const WindowKindBase* kind : WindowKinds::all()) {
        SCOPED_TRACE(kind->name().toStdString());
        // Asked before the insert, since afterwards the name would be found every time.
        EXPECT_FALSE(names.contains(kind->name()));
        names.insert(kind->name());
        // Compared by address: of two kinds sharing a name, the lookup could return only one, and
        // the other would fail here.
        EXPECT_EQ(WindowKinds::byName(kind->name()), kind);
    }
    EXPECT_EQ(WindowKinds::byName(QStringLiteral("frmNothing")), nullptr);
}

TEST_F(WindowKindsTest, AWindowCarriesTheKindItWasMarkedOrMadeAs)
{
    QWidget plain;
    EXPECT_EQ(WindowKinds::of(&plain), nullptr);
    EXPECT_FALSE(WindowKinds::traitsOf(&plain).asksExit) << "no kind: the defaults";

    QWidget suppliers;
    // Never marked itself, so the kind and traits read through it below must come from the window
    // it sits on.
    auto* control = new QWidget(&suppliers);
    WindowKinds::mark(&suppliers, SuppliersKind);
    EXPECT_EQ(WindowKinds::of(&suppliers), &SuppliersKind);
    EXPECT_EQ(suppliers.objectName(), QStringLiteral("frmSuppliers"));
    EXPECT_EQ(WindowKinds::ofControl(control), &SuppliersKind);
    EXPECT_TRUE(WindowKinds::isOn(control, SuppliersKind));
    EXPECT_EQ(WindowKinds::traitsOf(control).minimumTwips, QSize(5000, 4000));

    // The maker returns a bare widget, so the kind found on it below was put there by create().
    WindowFactory::registerKind(TodoKind, [] { return new QWidget; });
    std::unique_ptr<QWidget> made(WindowFactory::create(TodoKind));
    EXPECT_EQ(WindowKinds::of(made.get()), &TodoKind);
    EXPECT_EQ(WindowFactory::loadedOfKind(TodoKind), QList<QWidget*>{made.get()});
}

TEST_F(WindowKindsTest, OnlyWindowsWhoseKindAsksTheExitQuestionCountAsMainWindows)
{
    // All three are shown, so only the kind tells them apart: suppliers ask the exit question,
    // fees do not, and the plain window has no kind. That leaves 1.
    QWidget suppliers, fees, plain;
    WindowKinds::mark(&suppliers, SuppliersKind);
    WindowKinds::mark(&fees, FeesKind);
    for (QWidget* w : {&suppliers, &fees, &plain})
        w->show();
    EXPECT_EQ(Routines::countmainwindows(), 1);
}

} // namespace
