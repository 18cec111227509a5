// The alert look of member rows in the open list windows after a press on a member window's
// field label: red and bold numbers for members who owe data or whose photo is out of date,
// written only where the look changes.
#include "core/DBCalls.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "members/fieldhandler.h"
#include "members/ui/FieldLabels.h"
#include "members/ui/mfixRequested.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/OwedRows.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/KindStandIns.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace {

// A main list window of a kind that shows members, its list being the grid placed on it.
template <class Interface> class ListStandIn : public QWidget, public KindStandIn<Interface>
{
public:
    // Set by listWindow() once the grid view exists; until then listView() answers null.
    GridView* view = nullptr;
    GridView* listView() const override { return view; }
};

class MemberListStandIn : public ListStandIn<MemberListWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    MemberListStandIn() { WindowKinds::mark(this, MemberListKind); }
};
class MonthStandIn : public ListStandIn<MonthWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    MonthStandIn() { WindowKinds::mark(this, MonthKind); }
};
class EventStandIn : public ListStandIn<EventWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    EventStandIn() { WindowKinds::mark(this, EventKind); }
};
class ContractsStandIn : public ListStandIn<ContractsWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    ContractsStandIn() { WindowKinds::mark(this, ContractsKind); }
};
// Shows members in a grid of the member list's name, but is no main list.
class PaymentStandIn : public QWidget, public KindStandIn<PaymentWindow>
{
    Q_OBJECT
public:
    PaymentStandIn() { WindowKinds::mark(this, PaymentKind); }
    // Declared here as well, because listWindow() assigns window->view on whatever window type it
    // is given.
    GridView* view = nullptr;
};

const QString kReq = QStringLiteral("req");
const QString kNumber = QStringLiteral("membernumber");
const QString kLastPhoto = QStringLiteral("lastphoto");

// Gives the cell's own style by reference, so the look a test sets through ListCode::setrowalert()
// is the one showsAlert() reads back.
GridStyle& numberStyle(Grid& grid, int row)
{
    return grid.cell(row, kNumber).style();
}

// An alert needs all three parts: red text, red text when selected, and bold. A colour or weight
// that was never set counts as normal, so a half-applied alert also reads as normal.
bool showsAlert(Grid& grid, int row)
{
    const GridStyle& style = numberStyle(grid, row);
    return style.textColour && style.textColour->rgb() == qRgb(255, 0, 0) &&
           style.selectedTextColour && style.selectedTextColour->rgb() == qRgb(255, 0, 0) &&
           style.bold.value_or(false);
}

// "alert" or "normal", and the req cell ("-" when it holds nothing).
QString look(Grid& grid, int row)
{
    // A cell never written must stay distinguishable from one holding 0, so an invalid value shows
    // as "-" and not as an empty text.
    const QVariant req = grid.value(row, kReq);
    return QStringLiteral("%1 %2").arg(showsAlert(grid, row) ? "alert" : "normal",
                                       req.isValid() ? req.toString() : QStringLiteral("-"));
}

// An invalid QTime beside a valid date gives midnight, so photo dates lie whole days before the
// test clock's today.
QDateTime daysAgo(int days)
{
    return QDateTime(Clock::today().addDays(-days), QTime());
}

// --- One grid ------------------------------------------------------------------------------

struct RowCase
{
    const char* name;
    // An empty key leaves the k cell unwritten, as on a family row.
    const char* key;
    bool owes;
    int photoDaysAgo; // -1: no photo date
    // Goes into gPhotoExpires. At 365 a photo 400 days old calls for the alert and one 10 days old
    // does not; at 0 no photo does, whatever its age.
    int photoExpires;
    // The look the row has before marklist() runs; whether it differs from the wanted look decides
    // if req is written.
    bool shownBefore;
    // An invalid value leaves the req cell unwritten.
    QVariant reqBefore;
    // The expected text in the form look() builds.
    const char* after;
};

class MarkListTest : public SchemaTest
{
};

// The req cell shows whether a row was written. A row turning to alert gets 1 and one turning to
// normal gets 0, while a row already in the right look keeps what it had: the 3 and the empty cell
// in the "already" cases would be overwritten if marklist() wrote every row.
TEST_F(MarkListTest, EachRowEndsInTheLookItsDebtAndPhotoAskForAndOnlyChangedRowsAreWritten)
{
    const RowCase cases[] = {
        {"owes, current photo", "HQ.m1", true, 10, 365, false, 0, "alert 1"},
        {"owes nothing, photo out of date", "HQ.m2", false, 400, 365, true, 1, "alert 1"},
        {"owes nothing, photo out of date, turned red", "HQ.m2", false, 400, 365, false, 0,
         "alert 1"},
        {"photo out of date but no expiry set", "HQ.m2", false, 400, 0, true, 1, "normal 0"},
        {"owes, no expiry set", "HQ.m1", true, 400, 0, false, 0, "alert 1"},
        {"owes no more, current photo", "HQ.m2", false, 10, 365, true, 1, "normal 0"},
        {"owes no more, no photo", "HQ.m2", false, -1, 365, true, 1, "normal 0"},
        {"already alert keeps its req", "HQ.m1", true, 10, 365, true, 3, "alert 3"},
        {"already normal keeps its req", "HQ.m2", false, 10, 365, false, QVariant(), "normal -"},
        {"key in another letter case", "hq.M1", true, 10, 365, false, 0, "alert 1"},
        {"family row without key or photo", "", false, -1, 365, true, 1, "normal 0"},
    };
    // The set holds keys as requestedkey() returns them, so every lookup has to pass its key
    // through the same function. That is how the row keyed hq.M1 is found as owing.
    const QSet<QString> owing{mfixRequested::requestedkey(QStringLiteral("HQ.m1"))};
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is shared by the whole program, so each case sets its own value before
        // marking.
        DBCalls::settings().gPhotoExpires = qint16(c.photoExpires);
        Grid grid;
        // A parent row first: rows below the top level are visited as well.
        const int family = grid.addRow(QStringLiteral("Lee"));
        const int row = grid.addChildRow(family, QStringLiteral("member"));
        if (*c.key)
            grid.setValue(row, QStringLiteral("k"), QString::fromLatin1(c.key));
        if (c.photoDaysAgo >= 0)
            grid.setValue(row, kLastPhoto, daysAgo(c.photoDaysAgo));
        if (c.reqBefore.isValid())
            grid.setValue(row, kReq, c.reqBefore);
        ListCode::setrowalert(numberStyle(grid, row), c.shownBefore);
        // Guards the table itself: a case's owes column must agree with the set handed to
        // marklist(), or its expected look would rest on a wrong premise.
        ASSERT_EQ(c.owes, owing.contains(mfixRequested::requestedkey(QString::fromLatin1(c.key))));

        mfixRequested::marklist(grid, QStringLiteral("k"), owing);
        EXPECT_EQ(look(grid, row), QString::fromLatin1(c.after));
        // Redraw must be on when marklist() returns, also in the cases where no row changes.
        EXPECT_TRUE(grid.redraw());
    }
}

// --- The open lists after a label press ----------------------------------------------------

// A list window: a grid of the kind's own name holding Ann under the Lee family row and Ben as
// a row of his own; on the grading events window both stand under the event's row, with the
// grading's key in k and the member's in memberk.
struct ListWindow
{
    // Owns the window and, as its child, the grid view. Moving a ListWindow into the vector leaves
    // the widget where it is, so the raw grid pointer stays good until the window is destroyed.
    std::unique_ptr<QWidget> window;
    Grid* grid = nullptr;
    // The cell that holds the member's key: memberk on the events window, k on the others.
    QString keyCell;
    int ann = -1, ben = -1, group = -1;
};

template <class Window> ListWindow listWindow(const char* gridName, bool event = false)
{
    ListWindow list;
    auto window = std::make_unique<Window>();
    auto* view = new GridView(window.get());
    // Must come before the move below, which leaves the local window pointer null; from then on
    // the view is reached through its own raw pointer.
    window->view = view;
    list.window = std::move(window);
    view->setObjectName(QLatin1String(gridName));
    list.grid = &view->grid();
    list.keyCell = event ? QStringLiteral("memberk") : QStringLiteral("k");
    Grid& grid = *list.grid;
    list.group = grid.addRow(event ? QStringLiteral("Grading") : QStringLiteral("Lee"));
    if (event)
        grid.setValue(list.group, QStringLiteral("k"), QStringLiteral("HQ.e1"));
    list.ann = grid.addChildRow(list.group, QStringLiteral("Ann"));
    // Outside the events window Ben stands at the top level and Ann one level down, so a marking
    // that visits just one level would miss one of them.
    list.ben = event ? grid.addChildRow(list.group, QStringLiteral("Ben"))
                     : grid.addRow(QStringLiteral("Ben"));
    const struct
    {
        int row;
        const char* member;
        const char* grading;
    } members[] = {{list.ann, "HQ.m1", "HQ.g1"}, {list.ben, "HQ.m2", "HQ.g2"}};
    for (const auto& m : members) {
        grid.setValue(m.row, list.keyCell, QString::fromLatin1(m.member));
        if (event)
            grid.setValue(m.row, QStringLiteral("k"), QString::fromLatin1(m.grading));
        grid.setValue(m.row, kNumber, m.row == list.ann ? 1042 : 1043);
        // Ten days is well inside the 365 of the fixture, so at first no photo gives cause for an
        // alert. With req 0 and the plain look set below, both members start as "normal 0".
        grid.setValue(m.row, kLastPhoto, daysAgo(10));
        grid.setValue(m.row, kReq, 0);
        ListCode::setrowalert(numberStyle(grid, m.row), false);
    }
    return list;
}

class RequestedMarksTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below need its database.
        StudentWindowTest::SetUp();
        DBCalls::settings().gPhotoExpires = 365;
        // Ben has to be stored before his window is opened at the end of this set-up.
        db().execNative(QStringLiteral(
            "INSERT INTO members (db, k, [Membership Number], [Given Names], Surname, active) "
            "VALUES ('HQ','HQ.m2','1043','Ben','Ode',1)"));
        fieldhandler::loadmandatory();
        // The order matters: the first test reaches the events list as lists[2].
        lists.push_back(listWindow<MemberListStandIn>("tlstMonth"));
        lists.push_back(listWindow<MonthStandIn>("tlstMonth"));
        lists.push_back(listWindow<EventStandIn>("tlstEvent", true));
        lists.push_back(listWindow<ContractsStandIn>("tlstContracts"));
        // Has the same grid name as the member list but is kept out of lists, so looks() passes
        // over it and a test must check it by itself.
        other = listWindow<PaymentStandIn>("tlstMonth");
        ann = open(annKey());
        ben = open(QStringLiteral("HQ.m2"));
    }
    void TearDown() override
    {
        // The list windows go before the base takes down what it set up.
        lists.clear();
        other = {};
        StudentWindowTest::TearDown();
    }

    // Ann's and Ben's looks in every member list, one text per list.
    QStringList looks()
    {
        QStringList all;
        for (ListWindow& list : lists)
            all << QStringLiteral("%1 | %2").arg(look(*list.grid, list.ann),
                                                 look(*list.grid, list.ben));
        return all;
    }
    static QStringList everyList(const char* annLook, const char* benLook)
    {
        // The 4 is the number of windows SetUp() puts into lists; another list there needs it
        // raised, or the comparisons with looks() fail on length.
        return QStringList(4, QStringLiteral("%1 | %2").arg(annLook, benLook));
    }
    static void press(frmStudent* window, const char* label, Qt::MouseButton button)
    {
        // The label is found by its object name, so a wrong name hands a null widget to the click.
        QTest::mouseClick(window->findChild<QLabel*>(QLatin1String(label)), button);
    }

    std::vector<ListWindow> lists;
    ListWindow other;
    frmStudent* ann = nullptr;
    frmStudent* ben = nullptr;
};

// The left button toggles: the first press requests the email from Ann and the second, at the end,
// withdraws it. Ben's row is compared each time to show that the request touches one member alone.
TEST_F(RequestedMarksTest, ALeftClickShowsTheMemberOwingInEveryMemberListAndNowhereElse)
{
    press(ann, "lbl_txtemail", Qt::LeftButton);
    EXPECT_EQ(looks(), everyList("alert 1", "normal 0"));
    // Neither the grading's key in k nor a grid of the same name on another window counts.
    EXPECT_EQ(look(*other.grid, other.ann), QStringLiteral("normal 0"));
    // The events list is matched by memberk, and marking must leave the grading's own key in k as
    // it was.
    EXPECT_EQ(lists[2].grid->text(lists[2].ann, QStringLiteral("k")), QStringLiteral("HQ.g1"));
    // The group rows end normal.
    for (ListWindow& list : lists)
        EXPECT_FALSE(showsAlert(*list.grid, list.group));

    press(ann, "lbl_txtemail", Qt::LeftButton);
    EXPECT_EQ(looks(), everyList("normal 0", "normal 0"));
}

TEST_F(RequestedMarksTest, WithdrawingTheLastRequestKeepsTheAlertOfAPhotoOutOfDate)
{
    // Only the date cell changes here, to 400 days against the 365 allowed. The look follows at
    // the next press, when the lists are marked again.
    for (ListWindow& list : lists)
        list.grid->setValue(list.ann, kLastPhoto, daysAgo(400));
    press(ann, "lbl_txthomephone", Qt::LeftButton);
    press(ben, "lbl_txthomephone", Qt::LeftButton);
    EXPECT_EQ(looks(), everyList("alert 1", "alert 1"));
    press(ann, "lbl_txthomephone", Qt::LeftButton);
    press(ben, "lbl_txthomephone", Qt::LeftButton);
    EXPECT_TRUE(owedRows(db()).isEmpty());
    // Neither member owes anything now, so the two causes come apart: Ann's old photo keeps her
    // alert, and Ben, with a photo of 10 days, returns to normal.
    EXPECT_EQ(looks(), everyList("alert 1", "normal 0"));

    // Without an expiry setting only owed rows decide.
    DBCalls::settings().gPhotoExpires = 0;
    // The middle button is used because it brings the lists up to date without making a request
    // that would itself cause an alert.
    press(ann, "lbl_txthomephone", Qt::MiddleButton);
    EXPECT_EQ(looks(), everyList("normal 0", "normal 0"));
}

TEST_F(RequestedMarksTest, ARightClickOnDateOfBirthShowsEveryMemberWithoutOneOwingIt)
{
    // With a date of birth for Ben, the press on his window must leave him normal and mark Ann,
    // whose window is not the one pressed.
    db().execNative(QStringLiteral("UPDATE members SET DOB = 30000 WHERE k = 'HQ.m2'"));
    press(ben, "lbl_ddob", Qt::RightButton);
    EXPECT_EQ(looks(), everyList("alert 1", "normal 0"));
    // A second right click withdraws the request again.
    press(ben, "lbl_ddob", Qt::RightButton);
    EXPECT_EQ(looks(), everyList("normal 0", "normal 0"));
}

TEST_F(RequestedMarksTest, TheMiddleButtonChangesNoMarkButBringsTheListsUpToDate)
{
    // The request is written straight to the table, so no open list knows of it until the press on
    // Ann's window, which has to bring Ben's row up to date too.
    db().execNative(
        QStringLiteral("INSERT INTO datareq (student, field, src) VALUES ('HQ.m2', 'Notes', 1)"));
    QLabel* email = ann->findChild<QLabel*>(QStringLiteral("lbl_txtemail"));
    press(ann, "lbl_txtemail", Qt::MiddleButton);
    EXPECT_FALSE(fieldhandler::isRed(*email));
    EXPECT_FALSE(fieldhandler::isBold(*email));
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m2 Notes 1"}));
    EXPECT_TRUE(fieldhandler::gMandatory().isEmpty());
    EXPECT_EQ(looks(), everyList("normal 0", "alert 1"));
}

} // namespace

#include "RequestedMarksTest.moc"
