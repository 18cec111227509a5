// Hover tips on list rows: which cells have tips on which windows, how long each kind stays up,
// and the balloon window that shows them.
#include "core/DBCalls.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "lists/ui/cToolTip.h"
#include "platform/db/Connection.h"
#include "tests/lists/ContractQueryStandIns.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/SchemaTest.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stand-ins of the kinds whose tip columns the tips read.
class frmStudents : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    // The mark goes on in the constructor, so the window has its kind before a cToolTip is set up
    // on it. The three classes differ in their base and mark, and the column that carries a tip
    // differs with them.
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
};
class frmMonth : public QWidget, public KindStandIn<MonthWindow>
{
    Q_OBJECT
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
};
class frmPayment : public QWidget, public KindStandIn<PaymentWindow>
{
    Q_OBJECT
public:
    frmPayment() { WindowKinds::mark(this, PaymentKind); }
};

// A member (with an alert in column 3) and an order under it, a member who owes nothing, and
// an order without a price.
struct TipWindow
{
    // Owns the window, and the view is a child widget of it, so the raw pointers below are good
    // only while this struct lives.
    std::unique_ptr<QWidget> window;
    GridView* view = nullptr;
    cToolTip* tips = nullptr;
    // Row numbers as the grid returned them, -1 until tipWindow has added the row.
    int anna = -1, order = -1, ben = -1, unpriced = -1;

    // Null while no tip is up. The tests compare the address to tell a kept tip from a new one.
    BalloonTip* tip() const { return tips->tooltip().window(); }
    void hover(int row, int column)
    {
        // mouseover takes twips measured from the corner of the view, header included, not of the
        // viewport, so the cell's centre is converted first. The call goes straight to mouseover,
        // with no mouse event and no waiting for the pointer to rest.
        const QPointF at = GridPoints::twips(*view, row, column);
        tips->mouseover(*view, at.x(), at.y(), QStringLiteral("k"));
    }
};

// Adds a top-level row when parent is negative, otherwise a child of that row. The kind goes in
// twice, as the row's kind and as its "is" value.
int addRow(Grid& grid, int parent, const QString& kind)
{
    const int row = parent < 0 ? grid.addRow(kind) : grid.addChildRow(parent, kind);
    grid.setValue(row, QStringLiteral("is"), kind);
    return row;
}

// Fills the same grid whichever Window is asked for, so a difference in tips between two windows
// comes from the window and not from the rows.
template <class Window> std::unique_ptr<TipWindow> tipWindow()
{
    auto w = std::make_unique<TipWindow>();
    w->window = std::make_unique<Window>();
    w->window->resize(900, 300);
    auto* layout = new QVBoxLayout(w->window.get());
    w->view = new GridView(w->window.get());
    w->view->setObjectName(QStringLiteral("tlstMonth"));
    layout->addWidget(w->view);
    Grid& grid = w->view->grid();
    // Columns 0 to 7: the payment window has its price tip on the last of them.
    grid.topLevel().setColumnCount(8);
    for (int c = 0; c < 8; ++c)
        grid.topLevel().column(c).setWidth(1500);
    // Columns 1 and 2 are the two name columns. The month window shows the member tip on the first
    // and the member list on the second.
    grid.topLevel().column(1).setKey(QStringLiteral("firstname"));
    grid.topLevel().column(2).setKey(QStringLiteral("lastname"));

    w->anna = addRow(grid, -1, QStringLiteral("Student"));
    // The key ties the row to the database: SetUp inserts its records for HQ.1, and hover passes
    // "k" as the name of the value that holds it.
    grid.setValue(w->anna, QStringLiteral("k"), QStringLiteral("HQ.1"));
    grid.setValue(w->anna, QStringLiteral("firstname"), QStringLiteral("Anna"));
    grid.setValue(w->anna, QStringLiteral("lastname"), QStringLiteral("Smith"));
    grid.setValue(w->anna, QStringLiteral("req"), 1);
    // The 3 is the column of the alert: hovering over column 3 of this row gives the contracts
    // tip.
    grid.setValue(w->anna, QStringLiteral("needsaction"), 3);
    w->order = addRow(grid, w->anna, QStringLiteral("Order"));
    grid.setValue(w->order, QStringLiteral("price"), 12.5);
    // Without this the order stays hidden under its member and has no rectangle in the view to
    // hover over.
    grid.setExpanded(w->anna, true);
    w->ben = addRow(grid, -1, QStringLiteral("Student"));
    grid.setValue(w->ben, QStringLiteral("k"), QStringLiteral("HQ.2"));
    // Ben differs from Anna in req, has no needsaction value, and no record is inserted for HQ.2.
    grid.setValue(w->ben, QStringLiteral("req"), 0);
    w->unpriced = addRow(grid, -1, QStringLiteral("Order"));

    w->tips = new cToolTip(w->window.get());
    w->tips->setup(w->window.get());
    w->window->show();
    return w;
}

class HoverTipTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        standInContractQueries(db());
        // Both records belong to Anna and come back in her tips: 'Email' is the whole text of the
        // member tip, while 2 and 'Adults' turn up in "Has trained 2 times outside a valid
        // 'Adults' contract".
        db().execScript(QStringLiteral(
            "INSERT INTO [contract - days out] (memberk, daysout, Description) "
            "VALUES ('HQ.1', 2, 'Adults');"
            "INSERT INTO datareq (student, field, fieldk, src) VALUES ('HQ.1', 'Email', "
            "'HQ.20', 1);"));
    }
};

// Put together from the firstname and lastname values that tipWindow gives Anna's row.
const QString annaTitle = QStringLiteral("Info Required for Anna Smith");

} // namespace

TEST_F(HoverTipTest, TheHeaderRowNeverShowsATip)
{
    auto w = tipWindow<frmStudents>();
    QHeaderView* header = w->view->header();
    // A point five pixels into the header of column 2 and halfway down it, mapped to the view's
    // coordinates. Column 2 is the one where Anna's row does have a tip, so a missing tip is due
    // to the header and not to the column.
    const QPoint onHeader = header->mapTo(
        w->view, QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    const auto hoverHeader = [&] {
        w->tips->mouseover(*w->view, Twips::fromPixels(onHeader.x()),
                           Twips::fromPixels(onHeader.y()), QStringLiteral("k"));
    };
    // First with no tip up, where nothing may appear, then again below with Anna's tip up, which
    // must go.
    hoverHeader();
    EXPECT_EQ(w->tip(), nullptr);

    w->hover(w->anna, 2);
    ASSERT_NE(w->tip(), nullptr);
    hoverHeader();
    EXPECT_EQ(w->tip(), nullptr) << "moving onto the header removes the tip";
    // Both go back to -1, so no cell is remembered once the pointer is on the header.
    EXPECT_EQ(w->tips->lastcol(), -1);
    EXPECT_EQ(w->tips->lastrow(), -1);
}

TEST_F(HoverTipTest, TheMemberTipBelongsToTheNameColumnOfTheWindow)
{
    struct Case
    {
        bool memberList;
        int column;
        bool tip;
    };
    const Case cases[] = {
        {true, 2, true},
        {true, 1, false},
        {false, 1, true},
        {false, 2, false},
    };
    // Each case builds its own window, so no tip or remembered cell carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.memberList ? "member list" : "month") + " column " +
                     std::to_string(c.column));
        auto w = c.memberList ? tipWindow<frmStudents>() : tipWindow<frmMonth>();
        w->hover(w->anna, c.column);
        // Stops the test on a mismatch, so the checks below never read through a null tip.
        ASSERT_EQ(w->tip() != nullptr, c.tip);
        if (c.tip) {
            EXPECT_EQ(w->tip()->title(), annaTitle);
            EXPECT_EQ(w->tip()->text(), QStringLiteral("Email"));
            EXPECT_EQ(w->tip()->titleIcon(), BalloonTip::Warning);
            EXPECT_TRUE(w->tip()->isBalloon());
            EXPECT_EQ(w->tips->lastrow(), w->anna);
            EXPECT_EQ(w->tips->lastcol(), c.column);
        }
    }
}

TEST_F(HoverTipTest, AMemberWhoOwesNothingHasNoTip)
{
    auto w = tipWindow<frmStudents>();
    w->hover(w->ben, 2);
    EXPECT_EQ(w->tip(), nullptr);
}

TEST_F(HoverTipTest, TheSameCellKeepsItsTipAndEveryOtherCellGetsItsOwn)
{
    auto w = tipWindow<frmStudents>();
    w->hover(w->anna, 2);
    BalloonTip* first = w->tip();
    ASSERT_NE(first, nullptr);
    // A second hover over the same cell must not build the tip again: the address stays the same.
    w->hover(w->anna, 2);
    EXPECT_EQ(w->tip(), first);
    w->hover(w->anna, 3);
    ASSERT_NE(w->tip(), nullptr);
    // From here on only the address held in first is compared; the old tip itself is not read
    // again.
    EXPECT_NE(w->tip(), first);
    EXPECT_EQ(w->tip()->title(), QStringLiteral("Contracts Requiring Action"));
    EXPECT_EQ(w->tip()->text(),
              QStringLiteral("Trained out of contract: \r\n"
                             "   Has trained 2 times outside a valid 'Adults' contract"));
    w->hover(w->anna, 4);
    EXPECT_EQ(w->tip(), nullptr) << "a cell without a tip removes it";
}

TEST_F(HoverTipTest, EachKindOfTipStaysUpForItsOwnTime)
{
    auto w = tipWindow<frmStudents>();
    // Asked for at run time, as the default belongs to the system and is no fixed number.
    const int systemDefault = BalloonTip::defaultVisibleTime();
    struct Step
    {
        int row;
        int column;
        int visibleTime;
    };
    // The member tip comes back after each of the other two kinds, so a time of 640000 or 9000
    // that stuck from the tip before would show up as a wrong default.
    const Step steps[] = {
        {w->anna, 2, systemDefault}, {w->anna, 3, 640000},        {w->anna, 2, systemDefault},
        {w->order, 5, 9000},         {w->anna, 2, systemDefault},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.row) + "," + std::to_string(s.column));
        w->hover(s.row, s.column);
        ASSERT_NE(w->tip(), nullptr);
        EXPECT_EQ(w->tip()->visibleTime(), s.visibleTime);
        // The delay before showing is the same 100 for all the kinds; only the time on screen
        // differs.
        EXPECT_EQ(w->tip()->initialTime(), 100);
    }
}

TEST_F(HoverTipTest, AnOrderShowsItsExtendedPriceOnThePriceColumnOfItsWindow)
{
    struct Case
    {
        const char* window;
        int column;
        bool tip;
    };
    // The price tip is on column 5 of the member list and month windows and on column 7 of the
    // payment window. The false cases try the other window's column.
    const Case cases[] = {
        {"frmStudents", 5, true}, {"frmStudents", 7, false}, {"frmMonth", 5, true},
        {"frmPayment", 7, true},  {"frmPayment", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " column " + std::to_string(c.column));
        const QString kind = QString::fromLatin1(c.window);
        // The window class is a template argument and must be known when compiling, so the name
        // picks one of three calls. A name other than the first two would get the payment window.
        auto w = kind == QLatin1String("frmStudents") ? tipWindow<frmStudents>()
                 : kind == QLatin1String("frmMonth")  ? tipWindow<frmMonth>()
                                                      : tipWindow<frmPayment>();
        w->hover(w->order, c.column);
        ASSERT_EQ(w->tip() != nullptr, c.tip);
        if (c.tip) {
            // The row's price of 12.5 is shown with two decimals, and with no taxes to add it is
            // the extended price as it stands.
            EXPECT_EQ(w->tip()->title(), QStringLiteral("Extended price: $12.50"));
            EXPECT_EQ(w->tip()->text(), QStringLiteral("(No applicable taxes)"));
        }
    }
}

TEST_F(HoverTipTest, AFailureLeavesTheShownTipAlone)
{
    auto w = tipWindow<frmStudents>();
    w->hover(w->anna, 2);
    BalloonTip* shown = w->tip();
    ASSERT_NE(shown, nullptr);
    w->hover(w->unpriced, 5); // an order without a price
    // Unlike a cell that simply has no tip, which removes the one shown, this row changes nothing:
    // the window, its title and the remembered row are all still Anna's.
    EXPECT_EQ(w->tip(), shown);
    EXPECT_EQ(w->tip()->title(), annaTitle);
    EXPECT_EQ(w->tips->lastrow(), w->anna);
}

// --- The balloon ---------------------------------------------------------------------------------

TEST_F(HoverTipTest, TheBalloonShowsAfterTheRestAndHidesWhenThePointerLeaves)
{
    auto w = tipWindow<frmStudents>();
    CTooltipclass tip;
    // Style 1 makes a balloon and 0 a plain box, as isBalloon tells.
    tip.setStyle(1);
    tip.setIcon(BalloonTip::Information);
    tip.setTitle(QStringLiteral("Title"));
    tip.setTipText(QStringLiteral("one\r\ntwo"));
    tip.setDelayTime(250);
    tip.Create(w->view);
    BalloonTip* balloon = tip.window();
    ASSERT_NE(balloon, nullptr);
    // Create only starts the wait; nothing is on screen until the delay has run or popUp is
    // called.
    EXPECT_TRUE(balloon->isWaiting());
    EXPECT_EQ(balloon->initialTime(), 250);
    // The time a tip has when none was set. This is not the system default, which is asked for
    // with -1.
    EXPECT_EQ(balloon->visibleTime(), 5000);
    EXPECT_FALSE(balloon->isVisible());

    // Shows the balloon at once, so the test need not sit through the delay of 250.
    balloon->popUp();
    EXPECT_TRUE(balloon->isVisible());
    // The label gets plain line feeds for the CR LF pairs of the text.
    EXPECT_EQ(balloon->findChild<QLabel*>(QStringLiteral("text"))->text(),
              QStringLiteral("one\ntwo"));
    EXPECT_FALSE(balloon->findChild<QLabel*>(QStringLiteral("icon"))->isHidden());
    EXPECT_EQ(balloon->findChild<QLabel*>(QStringLiteral("title"))->text(),
              QStringLiteral("Title"));

    tip.setTipText(QStringLiteral("three"));
    EXPECT_EQ(balloon->text(), QStringLiteral("three")) << "a live tip takes the new text";

    // The event goes to the viewport, as that is the widget the pointer moves over and leaves.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->view->viewport(), &leave);
    EXPECT_FALSE(balloon->isVisible());

    // Resting again shows it again; a move with a button held is no rest.
    GridPoints::mouse(*w->view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    // Both moves are to the same point, so the held button alone decides whether the wait starts.
    EXPECT_FALSE(balloon->isWaiting());
    GridPoints::mouse(*w->view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(balloon->isWaiting());

    // The balloon pointer must not be used after this.
    tip.destroy();
    EXPECT_EQ(tip.window(), nullptr);
}

TEST_F(HoverTipTest, ATipWithoutTextNeverShows)
{
    auto w = tipWindow<frmStudents>();
    CTooltipclass tip;
    // A title alone is not enough: even popUp leaves the window hidden while the text is empty.
    tip.setTitle(QStringLiteral("Contracts Requiring Action"));
    tip.Create(w->view);
    tip.window()->popUp();
    EXPECT_FALSE(tip.window()->isVisible());
}

TEST_F(HoverTipTest, TheTipKeepsLongVisibleTimesAndItsColours)
{
    auto w = tipWindow<frmStudents>();
    CTooltipclass tip;
    // Values set before Create are kept and handed to the window when it is made.
    tip.setVisibleTime(640000);
    tip.setForeColor(QColor(10, 20, 30));
    tip.setTipText(QStringLiteral("x"));
    tip.Create(w->view);
    EXPECT_EQ(tip.window()->visibleTime(), 640000);
    EXPECT_EQ(tip.window()->textColour(), QColor(10, 20, 30));
    // Neither an icon nor a style was set, so these are the defaults: no icon and a plain box.
    EXPECT_EQ(tip.window()->titleIcon(), BalloonTip::NoIcon);
    EXPECT_FALSE(tip.window()->isBalloon());
    tip.setBackColor(QColor(255, 255, 200));
    EXPECT_EQ(tip.window()->backColour(), QColor(255, 255, 200)) << "a live tip takes it at once";
    tip.setVisibleTime(-1);
    // Create is called again on a tip that already has a window, and window() is asked for afresh
    // afterwards.
    tip.Create(w->view);
    EXPECT_EQ(tip.window()->visibleTime(), BalloonTip::defaultVisibleTime());
}

#include "HoverTipTest.moc"

// A balloon whose title and text are a megabyte each (a member's name in "Info Required for
// ..."): it shows cut and in lines that fit the screen, and keeps both whole.
TEST_F(HoverTipTest, ABalloonOfAMegabyteFitsTheScreenAndKeepsItsTextWhole)
{
    auto w = tipWindow<frmStudents>();
    // 1 << 20 is 1,048,576 letters without one space, so the title offers no place between words
    // to break a line.
    const QString name = QString(1 << 20, QLatin1Char('W'));
    // Eight characters taken 1 << 17 times is again 1,048,576, this time with spaces where lines
    // can break.
    const QString words = QStringLiteral("Kim Lee ").repeated(1 << 17);
    for (const bool balloonStyle : {true, false}) {
        SCOPED_TRACE(balloonStyle ? "balloon" : "box");
        CTooltipclass tip;
        tip.setStyle(balloonStyle ? 1 : 0);
        tip.setIcon(BalloonTip::Warning);
        tip.setTitle(QStringLiteral("Info Required for ") + name);
        tip.setTipText(words);
        tip.Create(w->view);
        BalloonTip* balloon = tip.window();
        ASSERT_NE(balloon, nullptr);
        balloon->popUp();
        ASSERT_TRUE(balloon->isVisible());
        const QRect area = balloon->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(balloon->frameGeometry()))
            << balloon->width() << "x" << balloon->height();
        EXPECT_EQ(balloon->title(), QStringLiteral("Info Required for ") + name);
        EXPECT_EQ(balloon->text(), words);
        // The line feeds put in to fit the width are taken out, so that one falling inside the
        // first words cannot spoil the comparison.
        const QString shownTitle =
            balloon->findChild<QLabel*>(QStringLiteral("title"))->text().remove(QLatin1Char('\n'));
        EXPECT_TRUE(shownTitle.startsWith(QStringLiteral("Info Required for WWW")));
        // The character 0x2026 is the ellipsis that marks the cut.
        EXPECT_TRUE(shownTitle.endsWith(QChar(0x2026)));
        tip.destroy();
    }
}
