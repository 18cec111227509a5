// Drags between lists: when a press becomes a drag, the text the rows travel as, the drop rules,
// photos dropped from other programs onto member rows, and the right-click selection.
#include "core/ui/ListWindows.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/WindowFactory.h"
#include "lists/DragSource.h"
#include "lists/DragText.h"
#include "lists/DropRules.h"
#include "lists/ui/cDrag.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/DragLeave.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using GridPoints::mouse;
using GridPoints::viewportPoint;

namespace {

// Stand-ins of the kinds whose traits the drag rules read.
class frmStudents : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    // The mark ties the window to its kind, whose traits the drag rules read. listWindow() builds
    // the window before its drag object, so the mark is already there when the drag object gets
    // the window.
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
};
class frmMonth : public QWidget, public KindStandIn<MonthWindow>
{
    Q_OBJECT
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
};
class frmEvent : public QWidget, public KindStandIn<EventWindow>
{
    Q_OBJECT
public:
    frmEvent() { WindowKinds::mark(this, EventKind); }
};
class frmContracts : public QWidget, public KindStandIn<ContractsWindow>
{
    Q_OBJECT
public:
    frmContracts() { WindowKinds::mark(this, ContractsKind); }
};
// Rows dragged out of this window are refused by member lists. Q_INTERFACES lets qobject_cast find
// AccountWindow on it.
class frmAccount : public QWidget, public KindStandIn<AccountWindow>
{
    Q_OBJECT
    Q_INTERFACES(AccountWindow)
public:
    frmAccount() { WindowKinds::mark(this, AccountKind); }
};
// Needs no interface: the mark alone is enough for rows dragged from its list to travel with empty
// text.
class frmReports : public QWidget
{
    Q_OBJECT
public:
    frmReports() { WindowKinds::mark(this, ReportsKind); }
};
// Its list is made with allowSelf set, so it can take its own rows back.
class frmStockLibrary : public QWidget
{
    Q_OBJECT
public:
    frmStockLibrary() { WindowKinds::mark(this, StockLibraryKind); }
};

// A member window: takes the photos dropped for its member.
class frmStudent : public QWidget, public StudentWindow, public PictureDropTarget
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow PictureDropTarget)

public:
    frmStudent() { WindowKinds::mark(this, StudentKind); }
    void copystudentdetails(const QString&) override {}
    QString memberKey;
    QStringList pictures;
    // Static because the factory makes these windows and the test holds no pointer to them. The
    // fixture clears it after each test.
    static inline QStringList loaded; // keys the window opener loaded new windows with
    // An open window with the wanted member's key is used again instead of a new one being made
    // and loaded.
    QString reuseKey() const override { return memberKey; }
    // Logs key and art joined by a bar, so a window opened for M.HQ.2 without art appears as
    // "M.HQ.2|".
    void set_student(const QString& key, const QString&, int&, const QString& art) override
    {
        memberKey = key;
        loaded << key + QLatin1Char('|') + art;
    }
    // The file arrives as a local path, not as the URL that the drag carried.
    void DropPicture(const QString& file) override { pictures << file; }
};

// Columns: the tree column, the first name, a check box, and a hidden key.
void memberColumns(Grid& grid)
{
    GridLevel& level = grid.topLevel();
    level.setColumnCount(4);
    level.column(1).setKey(QStringLiteral("firstname"));
    level.column(2).setKey(QStringLiteral("paid"));
    // The check box kind makes the drag text write this column as a mark for the check state
    // instead of as a value.
    level.column(2).style().edit.kind = GridEditSettings::CheckBox;
    level.column(3).setKey(QStringLiteral("k"));
    // Hidden on the screen, yet its value still travels in the drag text, as the third cell of
    // "Anna\tY\tHQ.1".
    level.column(3).setVisible(false);
    // Widths are in twips, 15 to a pixel: three columns of 1500 take 300 of the window's 500
    // pixels, so each visible column can be hit by the mouse.
    for (int c = 0; c < 3; ++c)
        level.column(c).setWidth(1500);
}

// Appends one member and returns the number of the new row. The values "is" and "memberk" belong
// to no column; they stay with the row under their keys and do not show up in the drag text.
int addMember(Grid& grid, const QString& name, Qt::CheckState check, const QString& key)
{
    const int row = grid.addRow(name);
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
    grid.setValue(row, QStringLiteral("firstname"), name);
    grid.cell(row, 2).setCheck(check);
    grid.setValue(row, QStringLiteral("k"), key);
    // Differs from "k" on purpose of the checks: HQ.2 against M.HQ.2 shows which of the two keys a
    // drop was resolved with.
    grid.setValue(row, QStringLiteral("memberk"), QStringLiteral("M.") + key);
    return row;
}

// A window holding one list with its drag object, as the list windows set them up. A drag the
// test left over the list leaves it before the window goes.
struct ListWindow
{
    // The move constructor below takes the implicit default constructor away, so it is asked for
    // here.
    ListWindow() = default;
    // Used when listWindow() hands its result out by a move. The source gives up its view, so its
    // destructor does not send a leave to a list that now belongs to the new object.
    ListWindow(ListWindow&& other) noexcept
        : window(std::move(other.window)), view(std::exchange(other.view, nullptr)),
          drag(std::exchange(other.drag, nullptr))
    {}
    // A member-wise assignment would destroy the old window without the leave that the destructor
    // sends first.
    ListWindow& operator=(ListWindow&&) = delete;
    // The body runs before the members are destroyed, so the viewport still exists when the leave
    // is sent. A moved-from or empty object has no view and sends nothing.
    ~ListWindow()
    {
        if (view)
            leaveDrag(view->viewport());
    }

    // Owns the window, and with it the list, which is the window's child; view is only a borrowed
    // pointer.
    std::unique_ptr<QWidget> window;
    GridView* view = nullptr;
    cDrag* drag = nullptr;
};

template <class Window> ListWindow listWindow(bool allowSelf = false)
{
    ListWindow list;
    list.window = std::make_unique<Window>();
    list.window->resize(500, 300);
    auto* layout = new QVBoxLayout(list.window.get());
    list.view = new GridView(list.window.get());
    list.view->setObjectName(QStringLiteral("tlstMonth"));
    layout->addWidget(list.view);
    Grid& grid = list.view->grid();
    memberColumns(grid);
    addMember(grid, QStringLiteral("Anna"), Qt::Checked, QStringLiteral("HQ.1"));
    addMember(grid, QStringLiteral("Ben"), Qt::PartiallyChecked, QStringLiteral("HQ.2"));
    addMember(grid, QStringLiteral("Cleo"), Qt::Unchecked, QStringLiteral("HQ.3"));
    list.drag = new cDrag(list.window.get());
    // The drag object gets its list before it starts to forward the list's events. From then on
    // plain mouse and drag events sent to the viewport reach the drag rules.
    list.drag->tlist(list.view);
    list.drag->forwardEvents(allowSelf);
    // The tests aim at rows by their place in the viewport, which needs a window that has been
    // laid out.
    list.window->show();
    return list;
}

// Drags data over a list at a point as the desktop does (a list that refuses the entering drag
// gets no moves); the effect the list accepts.
Qt::DropAction dragOver(GridView& view, const QMimeData& data, const QPoint& at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // An event left unaccepted counts as a refusal, whatever action it still carries.
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

// Drags data onto a list and lets go when the list takes it.
void drop(GridView& view, const QMimeData& data, const QPoint& at)
{
    // The enter and move events come first, as in a real drag; a list that refuses them gets no
    // drop at all.
    if (dragOver(view, data, at) == Qt::IgnoreAction)
        return;
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// No test creates this file. The drop rules go by the name and the path is only handed on.
QString localFile(const QString& name)
{
    return QStringLiteral("/tmp/talvora-drop/") + name;
}

std::unique_ptr<QMimeData> files(const QStringList& names)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& name : names)
        urls << QUrl::fromLocalFile(localFile(name));
    data->setUrls(urls);
    return data;
}

class DragDropTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        // A source left over from one test would make the outside drops of the next look like
        // drags of the program.
        DragSource::clear();
        // Member windows the drops opened would stay loaded for the tests after these.
        qDeleteAll(WindowFactory::loadedOfKind(StudentKind));
        // Follows the deletion because the factory is asked there which member windows are loaded.
        WindowFactory::reset();
        frmStudent::loaded.clear();
        TalvoraTest::TearDown();
    }
};

} // namespace

// --- When a press becomes a drag ---------------------------------------------------------------

TEST_F(DragDropTest, OnlyAMoveOfMoreThan100TwipsWithTheLeftButtonPasses)
{
    struct Case
    {
        float x, y;
        Qt::MouseButtons buttons;
        bool passes;
    };
    constexpr Qt::MouseButton left = Qt::LeftButton;
    // The press is at 500, 500. A move of exactly 100 twips fails and one of 101 passes, in either
    // direction. Each axis counts by itself: 600, 600 is about 141 twips away in a straight line
    // and still fails. Further buttons held with the left one do no harm.
    const Case cases[] = {
        {600, 500, left, false},
        {601, 500, left, true},
        {500, 600, left, false},
        {500, 601, left, true},
        {400, 500, left, false},
        {399, 500, left, true},
        {500, 399, left, true},
        {600, 600, left, false},
        {601, 601, left, true},
        {601, 500, Qt::RightButton, false},
        {601, 500, Qt::LeftButton | Qt::RightButton, true},
    };
    // Neither a window nor a list is needed, since checkdrag goes by the press point, the pointer
    // and the buttons.
    cDrag drag;
    drag.MouseDown(Qt::LeftButton, {}, 500, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " buttons " +
                     std::to_string(c.buttons.toInt()));
        // All cases share one press, so a check that passes must not use the press up.
        EXPECT_EQ(drag.checkdrag(c.buttons, {}, c.x, c.y), c.passes);
    }
    // The release forgets the press: even a move of 500 twips on both axes is no drag afterwards.
    drag.MouseUp(Qt::LeftButton, {}, 601, 500);
    EXPECT_FALSE(drag.checkdrag(Qt::LeftButton, {}, 1000, 1000)) << "released";
}

TEST_F(DragDropTest, APressOnTheEdgeOfTheListNeverDrags)
{
    cDrag drag;
    // A 0 on either axis is enough to rule the press out, though the other lies well inside the
    // list and the move that follows is thousands of twips long.
    for (const auto& [x, y] : {std::pair{0.0f, 500.0f}, std::pair{500.0f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        drag.MouseDown(Qt::LeftButton, {}, x, y);
        EXPECT_FALSE(drag.instart(Qt::LeftButton, {}, 0, 0));
        EXPECT_FALSE(drag.checkdrag(Qt::LeftButton, {}, 5000, 5000));
    }
}

TEST_F(DragDropTest, OnePressStartsOneDragAndOnlyFromASelectedRow)
{
    ListWindow list = listWindow<frmStudents>();
    Grid& grid = list.view->grid();
    const QPointF press = GridPoints::twips(*list.view, 1, 1);
    const float x = float(press.x()), y = float(press.y());

    list.drag->MouseDown(Qt::LeftButton, {}, x, y);
    // 150 twips are far enough, so the refusal comes from the selection alone. It leaves the press
    // standing, and the next move succeeds once the row is selected.
    EXPECT_FALSE(list.drag->startdrag(Qt::LeftButton, {}, x + 150, y)) << "row 1 is not selected";
    grid.setRowSelected(1, true);
    EXPECT_TRUE(list.drag->startdrag(Qt::LeftButton, {}, x + 160, y))
        << "each move of the press tries again";
    // True while the press was on a row; the press below the rows gives false.
    EXPECT_TRUE(list.drag->resizing());
    EXPECT_FALSE(list.drag->startdrag(Qt::LeftButton, {}, x + 170, y))
        << "the press has started its drag";

    // Far below the rows: no row, no drag, and the resize test knows it.
    list.drag->MouseDown(Qt::LeftButton, {}, x, y + 3000);
    EXPECT_FALSE(list.drag->startdrag(Qt::LeftButton, {}, x, y + 3200));
    EXPECT_FALSE(list.drag->resizing());
}

// --- The drag text -----------------------------------------------------------------------------

TEST_F(DragDropTest, TheDragTextHasTabsBetweenCellsAndCrLfBetweenRows)
{
    Grid grid;
    memberColumns(grid);
    const int anna = addMember(grid, QStringLiteral("Anna"), Qt::Checked, QStringLiteral("HQ.1"));
    const int ben =
        addMember(grid, QStringLiteral("Ben"), Qt::PartiallyChecked, QStringLiteral("HQ.2"));
    const int cleo = addMember(grid, QStringLiteral("Cleo"), Qt::Unchecked, QStringLiteral("HQ.3"));

    struct Case
    {
        std::vector<int> rows;
        const char* text;
    };
    // A checked box is written as Y, a half-checked one as "-" and an unchecked one as nothing, so
    // Cleo's line has two tabs side by side. No line break follows the last row, and no selection
    // gives empty text.
    const Case cases[] = {
        {{}, ""},
        {{anna, ben}, "Anna\tY\tHQ.1\r\nBen\t-\tHQ.2"},
        {{cleo}, "Cleo\t\tHQ.3"},
        {{anna, ben, cleo}, "Anna\tY\tHQ.1\r\nBen\t-\tHQ.2\r\nCleo\t\tHQ.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Selecting adds to what is selected, so each case has to start from an empty selection.
        grid.clearSelection();
        for (int row : c.rows)
            grid.setRowSelected(row, true);
        EXPECT_EQ(DragText::dragtext(grid), QString::fromUtf8(c.text));
    }
}

TEST_F(DragDropTest, AChildRowWritesTheCellsOfItsOwnLevel)
{
    Grid grid;
    memberColumns(grid);
    const int anna = addMember(grid, QStringLiteral("Anna"), Qt::Checked, QStringLiteral("HQ.1"));
    const int order = grid.addChildRow(anna, QStringLiteral("Gi"));
    // The children of a row have columns of their own, so "price" is written for the order
    // although the member level has no such column.
    GridLevel& orders = grid.childLevel(anna);
    orders.setColumnCount(3);
    orders.column(1).setKey(QStringLiteral("description"));
    orders.column(2).setKey(QStringLiteral("price"));
    grid.setValue(order, QStringLiteral("description"), QStringLiteral("Gi size 2"));
    grid.setValue(order, QStringLiteral("price"), 45.5);
    grid.setRowSelected(anna, true);
    grid.setRowSelected(order, true);
    // "Gi", the child's text in the tree column, is left out; its line begins with column 1. The
    // number is written plainly, as 45.5.
    EXPECT_EQ(DragText::dragtext(grid), QStringLiteral("Anna\tY\tHQ.1\r\nGi size 2\t45.5"));
}

TEST_F(DragDropTest, TheDragOffersItsTextAndItsPointer)
{
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "report library" : "member list");
        // Both kinds offer text, but for the report library it is empty.
        ListWindow list = library ? listWindow<frmReports>() : listWindow<frmStudents>();
        list.view->grid().setRowSelected(0, true);
        list.view->grid().setRowSelected(1, true);
        // Declared after the list, so it is destroyed before the view that is its parent and would
        // otherwise delete it as well. It takes ownership of the mime data given to it.
        QDrag drag(list.view);
        drag.setMimeData(new QMimeData);
        Qt::DropActions allowed;
        // Sent by hand in place of a drag started by the mouse. The drag object answers by filling
        // in the text, the pointers and the allowed actions.
        emit list.view->dragStarting(&drag, &allowed);
        EXPECT_EQ(allowed, Qt::CopyAction | Qt::MoveAction);
        EXPECT_TRUE(drag.mimeData()->hasText());
        EXPECT_EQ(drag.mimeData()->text(),
                  library ? QString() : QStringLiteral("Anna\tY\tHQ.1\r\nBen\t-\tHQ.2"));
        EXPECT_FALSE(drag.dragCursor(Qt::CopyAction).isNull());
        EXPECT_FALSE(drag.dragCursor(Qt::MoveAction).isNull());
        EXPECT_TRUE(drag.dragCursor(Qt::IgnoreAction).isNull()) << "refused: the usual pointer";
    }
}

// --- The drop rules ----------------------------------------------------------------------------

TEST_F(DragDropTest, DropRuleTable)
{
    // Plain objects are enough, because the rules only compare the lists as pointers and look at
    // nothing inside them.
    QObject memberList, otherMemberList, accountList, stockList, billList;
    struct Case
    {
        const char* what;
        bool targetTakesPictures;
        QObject* targetList;
        // Null stands for a drag from another program.
        QObject* source;
        bool sourceIsAccount;
        bool onePicture;
        bool allowSelf;
        bool accepted;
    };
    // Two rows show that the target matters as much as the source: account rows are refused by a
    // member list but taken by a bill. Outside data needs both a target that takes pictures and
    // exactly one picture file.
    const Case cases[] = {
        {"photo over the member list", true, &memberList, nullptr, false, true, false, true},
        {"photo over the contracts", false, &memberList, nullptr, false, true, false, false},
        {"photo over a bill", false, &billList, nullptr, false, true, false, false},
        {"other outside data", true, &memberList, nullptr, false, false, false, false},
        {"own rows", true, &memberList, &memberList, false, false, false, false},
        {"own rows, allowed", false, &stockList, &stockList, false, false, true, true},
        {"member onto member list", true, &memberList, &otherMemberList, false, false, false, true},
        {"account onto member list", true, &memberList, &accountList, true, false, false, false},
        {"account onto a bill", false, &billList, &accountList, true, false, false, true},
        {"stock onto a bill", false, &billList, &stockList, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropRules::DragOver drag;
        drag.targetTakesPictures = c.targetTakesPictures;
        drag.target = c.targetList;
        drag.source = c.source;
        drag.sourceIsAccount = c.sourceIsAccount;
        drag.onePictureFile = c.onePicture;
        drag.allowSelf = c.allowSelf;
        const DropRules::Verdict verdict = DropRules::dragOver(drag);
        // An accepted drag is a copy here, even within one list, and comes with highlight 2; a
        // refused one has neither.
        EXPECT_EQ(verdict.effect, c.accepted ? Qt::CopyAction : Qt::IgnoreAction);
        EXPECT_EQ(verdict.highlight, c.accepted ? 2 : 0);
    }
}

TEST_F(DragDropTest, OnlyOnePictureFileFromOutsideIsTakenByAMemberList)
{
    ListWindow members = listWindow<frmStudents>();
    ListWindow month = listWindow<frmMonth>();
    ListWindow event = listWindow<frmEvent>();
    ListWindow contracts = listWindow<frmContracts>();
    // A photo is handed on as a file path, and a bare bitmap has none, so it is refused although
    // it is a picture.
    auto bitmap = std::make_unique<QMimeData>();
    bitmap->setImageData(QImage(4, 4, QImage::Format_RGB32));

    struct Case
    {
        const char* what;
        // The cases only borrow the lists and the data, which therefore have to outlive the loop.
        ListWindow* list;
        const QMimeData* data;
        bool accepted;
    };
    // The capital letters show that the file ending is matched without regard to case.
    const auto photo = files({QStringLiteral("photo.JPG")});
    const auto twoPhotos = files({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const auto text = files({QStringLiteral("notes.txt")});
    const Case cases[] = {
        {"one photo, member list", &members, photo.get(), true},
        {"one photo, month list", &month, photo.get(), true},
        {"one photo, grading event", &event, photo.get(), true},
        {"one photo, contracts", &contracts, photo.get(), false},
        {"two photos", &members, twoPhotos.get(), false},
        {"a bitmap", &members, bitmap.get(), false},
        {"a text file", &members, text.get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridView& view = *c.list->view;
        EXPECT_EQ(dragOver(view, *c.data, viewportPoint(view, 0, 1)),
                  c.accepted ? Qt::CopyAction : Qt::IgnoreAction);
        // The first case leaves a row of the member list highlighted. The refused cases that use
        // the same list later must take that mark off again.
        EXPECT_EQ(view.grid().dropHighlight(),
                  c.accepted ? Grid::HighlightDropRow : Grid::NoDropHighlight);
    }
}

TEST_F(DragDropTest, RowsOfTheAccountWindowAreRefusedByAMemberList)
{
    ListWindow members = listWindow<frmStudents>();
    ListWindow account = listWindow<frmAccount>();
    QMimeData rows;
    // The same data serves for each drag here; what decides is the source list noted in
    // DragSource.
    rows.setText(QStringLiteral("x"));
    DragSource::set(account.view);
    EXPECT_EQ(dragOver(*members.view, rows, viewportPoint(*members.view, 0, 1)), Qt::IgnoreAction);
    DragSource::set(members.view);
    EXPECT_EQ(dragOver(*members.view, rows, viewportPoint(*members.view, 0, 1)), Qt::IgnoreAction)
        << "its own rows";
    // Passing true sets allowSelf, the one thing that lets a list accept rows of its own.
    ListWindow stock = listWindow<frmStockLibrary>(true);
    DragSource::set(stock.view);
    EXPECT_EQ(dragOver(*stock.view, rows, viewportPoint(*stock.view, 0, 1)), Qt::CopyAction)
        << "the stock library takes its own rows";
}

// A real drag by the mouse, from the member list onto a grading event, with the drag loop
// played by the test.
TEST_F(DragDropTest, AnInternalDragCarriesTheRowsAndOutsidePhotosAreTakenAgainAfterIt)
{
    ListWindow members = listWindow<frmStudents>();
    ListWindow event = listWindow<frmEvent>();
    members.view->grid().setRowSelected(0, true);
    members.view->grid().setRowSelected(1, true);
    const auto photo = files({QStringLiteral("photo.jpg")});
    const QPoint onEvent = viewportPoint(*event.view, 2, 1);

    int drags = 0;
    QString carried;
    // Takes the place of the real drag loop, which would wait for the user's mouse. The function
    // plays the whole drag: it asks for the data, hovers over both lists and reports the
    // completion.
    members.drag->setDragStarter([&](GridView& grid) {
        ++drags;
        EXPECT_EQ(DragSource::current(), members.view) << "set before the drag starts";
        QDrag drag(&grid);
        drag.setMimeData(new QMimeData);
        Qt::DropActions allowed;
        emit grid.dragStarting(&drag, &allowed);
        carried = drag.mimeData()->text();
        EXPECT_EQ(dragOver(*event.view, *drag.mimeData(), onEvent), Qt::CopyAction);
        // The view remembers the highlighted row by its id, not by its number.
        EXPECT_EQ(event.view->dropHighlightId(), event.view->grid().rowId(2));
        EXPECT_EQ(dragOver(*members.view, *drag.mimeData(), viewportPoint(*members.view, 2, 1)),
                  Qt::IgnoreAction);
        EXPECT_EQ(dragOver(*event.view, *photo, onEvent), Qt::CopyAction)
            << "over a member list, anything of a program drag is copied";
        // The source is cleared by this signal already, before the starter returns to its caller.
        emit grid.dragCompleted(Qt::CopyAction);
        EXPECT_FALSE(DragSource::inProgress()) << "the completion ends the drag";
    });

    // Pressing one of the selected rows keeps both; 3 pixels (45 twips) is no drag yet.
    const QPoint press = viewportPoint(*members.view, 0, 1);
    mouse(*members.view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouse(*members.view, QEvent::MouseMove, press + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    // 10 pixels are 150 twips, past the limit of 100, so this move starts the drag. The next one,
    // at 20 pixels, belongs to the same press and must not start a second.
    mouse(*members.view, QEvent::MouseMove, press + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    mouse(*members.view, QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    mouse(*members.view, QEvent::MouseButtonRelease, press + QPoint(20, 0), Qt::LeftButton,
          Qt::NoButton);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(carried, QStringLiteral("Anna\tY\tHQ.1\r\nBen\t-\tHQ.2"));

    EXPECT_EQ(DragSource::current(), nullptr) << "the completed drag leaves no drag";
    EXPECT_EQ(dragOver(*event.view, *photo, onEvent), Qt::CopyAction);
    // The point was worked out on the event list; it fits here too because listWindow() lays out
    // both lists alike. The former source list takes outside photos again as well.
    EXPECT_EQ(dragOver(*members.view, *photo, onEvent), Qt::CopyAction);
}

TEST_F(DragDropTest, ADragThatNeverCompletesStillEnds)
{
    ListWindow members = listWindow<frmStudents>();
    // The exception must not get out of OLEDrag, and the source must be cleared although
    // dragCompleted was never sent.
    members.drag->setDragStarter([](GridView&) { throw std::runtime_error("no drag here"); });
    members.drag->OLEDrag();
    EXPECT_FALSE(DragSource::inProgress());
    // Returns normally but also sends no dragCompleted, so OLEDrag has to end the drag itself.
    members.drag->setDragStarter([](GridView&) {});
    members.drag->OLEDrag();
    EXPECT_FALSE(DragSource::inProgress());
}

// --- Photos from other programs ----------------------------------------------------------------

TEST_F(DragDropTest, APhotoDroppedOnAMemberRowGoesToThatMembersWindow)
{
    ListWindow members = listWindow<frmStudents>();
    Grid& grid = members.view->grid();
    // The child becomes row 1 and moves Ben to row 2, the row that the second drop aims at.
    const int order = grid.addChildRow(0, QStringLiteral("Gi"));
    // The child has a place in the viewport to be dropped on only while its parent is expanded.
    grid.setExpanded(0, true);
    // Leads the list's drop signal to processexternaldrop. The drag object is the context, so the
    // connection ends with it.
    QObject::connect(members.view, &GridView::dropped, members.drag,
                     [&](const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers, double x, double y) {
                         members.drag->processexternaldrop(data, effect, buttons, modifiers, x, y);
                     });
    // Lets a member window be made if none fits. Had that happened, its key would stand in
    // frmStudent::loaded.
    WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
    frmStudent anna;
    anna.memberKey = QStringLiteral("HQ.1");
    anna.show();
    frmStudent ben;
    ben.memberKey = QStringLiteral("HQ.2");
    ben.show();

    const auto photo = files({QStringLiteral("anna.png")});
    // The drop lands on the child row, which has no member key of its own.
    drop(*members.view, *photo, viewportPoint(*members.view, order, 1));
    // The parent row's member: her open window is reused, none is loaded anew.
    EXPECT_TRUE(frmStudent::loaded.isEmpty());
    EXPECT_EQ(anna.pictures, QStringList{localFile(QStringLiteral("anna.png"))});
    EXPECT_TRUE(ben.pictures.isEmpty());

    // With a drag of the program in progress the drop is not an outside one.
    DragSource::set(members.view);
    const QPointF onBen = GridPoints::twips(*members.view, 2, 1);
    // False says that the drop was not handled here, unlike an outside drop, which gives true even
    // when no photo is taken. Ben's window is open and would have got the picture otherwise.
    EXPECT_FALSE(members.drag->processexternaldrop(photo.get(), Qt::CopyAction, Qt::LeftButton, {},
                                                   onBen.x(), onBen.y()));
    DragSource::clear();
    EXPECT_TRUE(ben.pictures.isEmpty());
    EXPECT_TRUE(frmStudent::loaded.isEmpty());
}

TEST_F(DragDropTest, OutsideDropsThatTakeNoPhotoAreStillHandled)
{
    ListWindow contracts = listWindow<frmContracts>();
    ListWindow event = listWindow<frmEvent>();
    WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
    const auto photo = files({QStringLiteral("p.jpg")});
    const auto twoPhotos = files({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});

    const QPointF onContract = GridPoints::twips(*contracts.view, 0, 1);
    // True means that the drop came from outside and is dealt with, not that a photo was taken.
    // The contracts take no pictures, so nothing is opened.
    EXPECT_TRUE(contracts.drag->processexternaldrop(photo.get(), Qt::CopyAction, Qt::LeftButton, {},
                                                    onContract.x(), onContract.y()));
    const QPointF onEvent = GridPoints::twips(*event.view, 1, 1);
    // This window does take pictures, but two files at once are one too many.
    EXPECT_TRUE(event.drag->processexternaldrop(twoPhotos.get(), Qt::CopyAction, Qt::LeftButton, {},
                                                onEvent.x(), onEvent.y()));
    EXPECT_TRUE(frmStudent::loaded.isEmpty());
    // The grading event names its members under "memberk".
    EXPECT_TRUE(event.drag->processexternaldrop(photo.get(), Qt::CopyAction, Qt::LeftButton, {},
                                                onEvent.x(), onEvent.y()));
    // Row 1 is Ben, whose "memberk" is M.HQ.2. No window is open for him, so a new one is loaded;
    // nothing follows the bar because no art is passed.
    EXPECT_EQ(frmStudent::loaded, QStringList{QStringLiteral("M.HQ.2|")});
    // Below the last row nothing is opened.
    EXPECT_TRUE(event.drag->processexternaldrop(photo.get(), Qt::CopyAction, Qt::LeftButton, {},
                                                onEvent.x(), onEvent.y() + 4000));
    // The single entry is the one from the drop before.
    EXPECT_EQ(frmStudent::loaded.size(), 1);
}

// --- Right click -------------------------------------------------------------------------------

TEST_F(DragDropTest, ARightClickSelectsTheRowUnderThePointer)
{
    ListWindow list = listWindow<frmStudents>();
    Grid& grid = list.view->grid();
    const int extra = addMember(grid, QStringLiteral("Dan"), Qt::Unchecked, QStringLiteral("HQ.4"));
    // Gives the selected rows in row order, not in the order of the clicks: after rows 2, 3 and 0
    // have been clicked it returns 0, 2, 3.
    auto selection = [&] {
        std::vector<int> rows;
        for (int i = 0; i < grid.selectedCount(); ++i)
            rows.push_back(grid.selectedRow(i));
        return rows;
    };
    // A negative row stands for a point 200 pixels below the last row, where there is none.
    auto rightClick = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QPoint at = row >= 0 ? viewportPoint(*list.view, row, 1)
                                   : viewportPoint(*list.view, extra, 1) + QPoint(0, 200);
        mouse(*list.view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton,
              modifiers);
        mouse(*list.view, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, modifiers);
    };

    grid.setRowSelected(0, true);
    grid.setRowSelected(1, true);
    rightClick(1, Qt::NoModifier);
    EXPECT_EQ(selection(), (std::vector<int>{0, 1})) << "a selected row keeps the selection";
    EXPECT_EQ(grid.currentRow(), 1);
    rightClick(2, Qt::NoModifier);
    EXPECT_EQ(selection(), (std::vector<int>{2})) << "an unselected row becomes the only one";
    // Ctrl adds the clicked row and keeps the others.
    rightClick(extra, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<int>{2, extra}));
    // Shift adds only the clicked row, not the range up to it: row 1 stays out although it lies
    // between 0 and 2.
    rightClick(0, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, extra}));
    EXPECT_EQ(grid.currentRow(), 0);
    // Both keys together act like no key at all, so the three selected rows give way to the
    // clicked one.
    rightClick(1, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<int>{1})) << "Shift with Ctrl is not Shift alone";
    // The current row goes as well as the selection, and -1 means that there is none.
    rightClick(-1, Qt::NoModifier);
    EXPECT_TRUE(selection().empty()) << "a click below the rows clears the selection";
    EXPECT_EQ(grid.currentRow(), -1);
}

#include "DragDropTest.moc"
