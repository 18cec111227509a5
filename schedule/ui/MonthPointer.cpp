/*
 * Turns presses, moves, clicks and resizes on the month grid into menus, notes, opened windows and
 * saved column widths. Header events arrive through headerEvent in the header's own pixels, are
 * converted to the grid's twips and then join mouseDown and hover, which the grid's own pointer
 * events also use. Both work out the column under the point by a hit test and ask the window
 * whether it is a lesson column. columnResized and headerClicked share m_justResized, so that the
 * click which ends a drag neither sorts nor selects.
 */
#include "schedule/ui/MonthPointer.h"

#include "billing/ui/OrderList.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/cformdefault.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cToolTip.h"
#include "lists/ui/cWindowDefaults.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusClass.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/frmMonth.h"
#include "schedule/ui/frmSched.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <optional>

namespace {

const QString kPointerRowKind = QStringLiteral("is");
const QString kPointerRowKey = QStringLiteral("k");
// Compared with header text letter for letter. The caption contains blanks, so the test for a
// blank in headerClicked would not keep it out without this comparison.
const QString kNoClassesCaption = QStringLiteral("NO CLASSES THIS MONTH");

// Menus are placed in pixels, while the grid's hit test takes the same point in twips.
QPoint pointerPixels(double x, double y)
{
    return {Twips::toPixels(x), Twips::toPixels(y)};
}

} // namespace

// The window's list and drag object must exist before this runs, since both are used here.
MonthPointer::MonthPointer(frmMonth& window) : QObject(&window), m_window(window)
{
    menus::setupStudentMenu(m_pop, &window, &window);
    menus::setupClassMenu(m_popclass, &window);
    // The window's menu bar shares this menu, so it can open without passing through mouseDown;
    // the items are then enabled here by the number of selected rows, and only for the top student
    // menu.
    connect(&m_pop, &PopupMenu::initPopupMenu, this, [this](int index) {
        EventGuard::run(lcUi(), [&] {
            if (menus::menuInitPopup(m_pop, index, &m_window, &m_window.grid()) ==
                QLatin1String("mnuStudentsTOP"))
                menus::enableStudentItems(m_pop, m_window.grid().selectedCount());
        });
    });
    m_tips = new cToolTip(&window);
    m_tips->setup(&window);
    // The header is a widget of its own: its presses and moves come here to be read as the
    // grid's.
    QWidget* header = window.list()->header()->viewport();
    // Without tracking, Qt sends moves only while a button is held, and hovering over a header
    // would show nothing.
    header->setMouseTracking(true);
    connect(&window.drag(), &cDrag::hoverMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run(lcUi(), [&] { hover(buttons, modifiers, x, y); });
            });
}

// Only a right press is reported as taken. Moves and double clicks are acted on but still return
// false, which leaves them to the header as well.
bool MonthPointer::headerEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // The cast holds because the test above lets only three mouse event types through.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    GridView* list = m_window.list();
    QWidget* header = list->header()->viewport();
    // The position counts from the header's viewport but the hit test counts from the list, so it
    // is mapped first and converted to twips second.
    const auto twips = [&] {
        const QPoint own = header->mapTo(list, mouse->position().toPoint());
        return QPointF(Twips::fromPixels(own.x()), Twips::fromPixels(own.y()));
    };
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::RightButton)
            return false;
        EventGuard::run(lcUi(), [&] {
            const QPointF at = twips();
            mouseDown(mouse->button(), at.x(), at.y());
        });
        return true; // the header itself makes no click of it
    case QEvent::MouseMove:
        EventGuard::run(lcUi(), [&] {
            const QPointF at = twips();
            hover(mouse->buttons(), mouse->modifiers(), at.x(), at.y());
        });
        return false;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton)
            EventGuard::run(lcUi(), [&] {
                // Uses the header's own pixels, so no conversion is needed. A point past the last
                // section gives -1, which headerDoubleClicked turns away.
                headerDoubleClicked(list->header()->logicalIndexAt(mouse->position().toPoint()));
            });
        return false;
    default:
        return false;
    }
}

int MonthPointer::lessonHeaderAt(double x, double y) const
{
    // A header hit that names a row is refused; only the header above the rows, with a negative
    // row, can belong to a lesson.
    const GridHit hit = m_window.list()->hitTest(x, y);
    if (hit.code != GridHit::Header || hit.row >= 0 || !m_window.isLessonColumn(hit.column))
        return -1;
    return hit.column;
}

// --- Right click --------------------------------------------------------------------------------

void MonthPointer::mouseDown(Qt::MouseButtons buttons, double x, double y)
{
    // A press that reaches here drops the mark of an earlier resize, so a resize that no header
    // click followed does not swallow a later click.
    m_justResized = false;
    if (buttons != Qt::RightButton)
        return;
    const QPoint at = pointerPixels(x, y);
    if (const int column = lessonHeaderAt(x, y); column >= 0) {
        showClassMenu(column, at);
        return;
    }
    // Built at each showing, so its commands follow the windows registered meanwhile.
    menus::setupStudentMenu(m_pop, &m_window, &m_window);
    menus::enableStudentItems(m_pop, m_window.grid().selectedCount());
    // Zero means nothing was chosen, and no command runs.
    const int index = PopupMenuView::show(m_pop, m_window.list(), at);
    if (index != 0)
        menus::doStudentMenu(index, m_pop, &m_window.grid(), m_window.selectedart(),
                             m_window.selecteddojang());
}

void MonthPointer::showClassMenu(int column, const QPoint& at)
{
    const QString title = m_window.grid().headerView(column).text;
    // The class is selected before the menu opens and stays selected if the menu is dismissed. The
    // key handed on differs by state: a cancelled column passes its cancellation's key, a running
    // one the key of the class.
    m_window.selectclass(column, title);
    cCancellation& cancellations = m_window.cancellations;
    QString key;
    if (!cancellations.k(column).isEmpty()) {
        m_popclass.restore(QStringLiteral("cancelled"));
        // A tag day is undone in the holiday editor, not here.
        m_popclass.setEnabled(m_popclass.indexOfKey(QStringLiteral("run")),
                              cancellations.iz(column) == cCancellation::Cancelled);
        key = cancellations.k(column);
    } else {
        m_popclass.restore(QStringLiteral("running"));
        key = cancellations.classk(column);
    }
    const int index = PopupMenuView::show(m_popclass, m_window.list(), at);
    if (index != 0)
        menus::doClassMenu(index, m_popclass, m_window.grid(), column, key,
                           m_window.lessonDate(column, m_window.month()), title);
}

// --- Hover --------------------------------------------------------------------------------------

void MonthPointer::hover(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                         double y)
{
    // While the left button is held, as in a drag, the note and the photo stay as they are.
    if (buttons & Qt::LeftButton)
        return;
    const GridHit hit = m_window.list()->hitTest(x, y);
    // Header and rows are treated alike in the fixed columns, since the kind of hit is not tested.
    if (hit.column >= 0 && hit.column < m_window.fixedcols) {
        memberHover(modifiers, x, y);
        return;
    }
    const int column =
        hit.code == GridHit::Header && hit.row < 0 && m_window.isLessonColumn(hit.column)
            ? hit.column
            : -1;
    // Lesson cells below the header, separators and empty space all end here, so both the note and
    // the photo go.
    if (column < 0) {
        m_tips->destroy();
        frmstudentpopup::unload();
        return;
    }
    cCancellation& cancellations = m_window.cancellations;
    if (cancellations.k(column).isEmpty()) {
        m_tips->destroy();
        memberHover(modifiers, x, y);
        return;
    }
    // The note stays while the pointer stays on the header it describes.
    if (column == m_tips->lastcol() && hit.row == m_tips->lastrow()) {
        frmstudentpopup::showstudent(&m_window.grid(), &m_window, modifiers);
        return;
    }
    QString reason = cancellations.reason(column);
    // Only a cancelled lesson gets this text; for other entries, such as a tag day, an empty
    // reason stays empty.
    if (cancellations.iz(column) == cCancellation::Cancelled && reason.isEmpty())
        reason = QStringLiteral("(No Reason Given)");
    m_tips->setTitle(cancellations.title(column));
    m_tips->setTipText(reason);
    m_tips->Create(m_window.list());
    // The next move compares its column and row with these two, so the note is not created again
    // at each move.
    m_tips->setLastcol(column);
    m_tips->setLastrow(hit.row);
}

void MonthPointer::memberHover(Qt::KeyboardModifiers modifiers, double x, double y)
{
    frmstudentpopup::showstudent(&m_window.grid(), &m_window, modifiers);
    m_tips->mouseover(*m_window.list(), x, y, kPointerRowKey);
}

// --- Double click -------------------------------------------------------------------------------

void MonthPointer::doubleClicked(int row)
{
    Grid& grid = m_window.grid();
    if (row < 0)
        return;
    const QString kind = grid.text(row, kPointerRowKind);
    if (kind == QLatin1String("Student")) {
        Routines::openstudent(grid.text(row, kPointerRowKey), m_window.selectedart());
    } else if (kind == QLatin1String("Order") || kind == QLatin1String("Payment")) {
        // An order or payment row hangs under its member, and the key to open is on that parent
        // row.
        const int member = grid.parentRow(row);
        if (member >= 0)
            Routines::openpayment(grid.text(member, kPointerRowKey), &grid, -1, nullptr, QString());
    }
}

void MonthPointer::headerDoubleClicked(int column)
{
    Grid& grid = m_window.grid();
    // Column 0 is refused even if there were no fixed columns, and the upper bound is checked
    // before the header is read.
    if (column < m_window.fixedcols || column < 1 || column >= grid.allLevels().columnCount() ||
        grid.headerView(column).text == kNoClassesCaption)
        return;
    int day = 0;
    QString classTime;
    if (!m_window.lessonColumnInfo(column, day, classTime) || classTime.isEmpty())
        return;
    const QList<QWidget*> open = WindowFactory::loadedOfKind(ScheduleKind);
    // Holds a new window until the function ends, so it can be set up before it is shown. An
    // already loaded schedule window is reused, and this stays empty.
    std::optional<WindowFactory::NewWindow<ScheduleWindow, QWidget>> made;
    QWidget* window = open.isEmpty() ? nullptr : open.first();
    if (!window) {
        made.emplace(ScheduleKind);
        window = made->get();
    }
    auto* schedule = qobject_cast<frmSched*>(window);
    if (!schedule)
        return;
    const QDate lesson = m_window.lessonDate(column, m_window.month());
    schedule->ctd()->setDate(lesson);
    schedule->chooseWeek(lesson);
    schedule->add_display(m_window.selecteddojang(), m_window.cmbdojang()->currentText(),
                          QStringLiteral("dojang"));
    if (made)
        made->show();
    else
        schedule->show();
    schedule->raise();
    // Comes last, so the class time is looked for in the week and location chosen above.
    schedule->selectclass(classTime);
}

// --- Header clicks and column widths ------------------------------------------------------------

void MonthPointer::headerClicked(GridLevel& level, int column, GridHeaderClick kind)
{
    if (kind != GridHeaderClick::Plain && kind != GridHeaderClick::Adding)
        return;
    // Reads and clears the mark together: the first click after a resize is ignored, the second
    // works. Click kinds turned away above leave the mark standing.
    const bool afterResize = m_justResized;
    m_justResized = false;
    Grid& grid = m_window.grid();
    if (afterResize || &level != &grid.headerLevel())
        return;
    if (column >= m_window.fixedcols && column > 0) {
        const QString caption = grid.headerView(column).text;
        if (caption == kNoClassesCaption || !caption.contains(QLatin1Char(' ')) ||
            !m_window.isLessonColumn(column))
            return;
        m_window.selectclass(column, caption);
        // Choosing a lesson also saves its column's width in the slot that all lesson columns
        // share.
        ListCode::gWinDefaults().colwidth(&m_window, *m_window.defaults(),
                                          ListCode::kLessonWidthSlot,
                                          qint32(level.column(column).width()));
        return;
    }
    ListCode::gWinDefaults().clicksort(&m_window, grid, level, column, *m_window.defaults(),
                                       kind == GridHeaderClick::Adding);
}

void MonthPointer::columnResized(GridLevel& level, int column, int widthPixels)
{
    // Set before the range and separator checks, so the click ending such a drag is ignored too.
    m_justResized = true;
    if (column < 0 || column >= level.columnCount())
        return;
    if (level.column(column).style().tag == ListCode::kSeparatorTag) {
        // A dragged separator springs back to its fixed width, and nothing is saved.
        level.column(column).setWidth(ListCode::kSeparatorWidth);
        return;
    }
    Grid& grid = m_window.grid();
    cformdefault& layout = *m_window.defaults();
    const qint32 width = qint32(Twips::fromPixels(widthPixels));
    if (&level != &grid.headerLevel() || column < m_window.fixedcols || column < 1) {
        // A column of the order rows keeps its width apart and gives it to every member's rows.
        if (&level != &grid.headerLevel() || m_window.drag().resizing()) {
            // Column 2 of the order rows is saved in slot 12, apart from slot 2, which member
            // column 2 uses below.
            ListCode::gWinDefaults().colwidth(&m_window, layout, column + 10, width);
            ListCode::gWinDefaults().flowchangewidths(&m_window, grid, column, width);
        } else {
            ListCode::gWinDefaults().colwidth(&m_window, layout, column, width);
        }
        return;
    }
    {
        // Freezes drawing while each lesson column takes the new width.
        GridRedrawOff redraw(grid);
        for (int c = m_window.fixedcols; c < level.columnCount(); ++c) {
            if (level.column(c).style().tag != ListCode::kSeparatorTag)
                level.column(c).setWidth(width);
        }
    }
    ListCode::gWinDefaults().colwidth(&m_window, layout, ListCode::kLessonWidthSlot, width);
}

// --- Order rows ---------------------------------------------------------------------------------

void MonthPointer::expanded(int row)
{
    Grid& grid = m_window.grid();
    // Only a row still waiting for its children is filled, so expanding it in another state adds
    // nothing twice.
    if (row < 0 || grid.childState(row) != Grid::ChildrenToLoad)
        return;
    // A refill re-expanding rows keeps the grid frozen until it ends.
    std::optional<GridRedrawOff> redrawOff;
    if (grid.redraw())
        redrawOff.emplace(grid);
    const QDate shown = m_window.month();
    // The child level is set up before rows are put into it.
    ListCode::orderlist_init(grid, grid.childLevel(row), false, m_window.defaults());
    ListCode::orderlist_fillnode(grid, row, true, shown.month(), shown.year(),
                                 m_window.selectedart(), QString());
}
