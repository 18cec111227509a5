// The grading event editor's checklist: its columns, the rows in their order, the value cell of
// each kind, the buttons beside it and the requirements dragged in from another editor.
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"
#include "grading/GradingLog.h"
#include "grading/ui/dlgevent.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cDrag.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QDrag>
#include <QMimeData>
#include <QPushButton>

namespace {

const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kKey = QStringLiteral("k");
const QString kIs = QStringLiteral("is");
const QString kOrder = QStringLiteral("order");
const QString kWidth = QStringLiteral("width");
const QString kRequirement = QStringLiteral("Requirement");

// Switches a level's sorting off for a change of rows or orders and on again afterwards, which
// puts every row in its place.
class SortingPaused
{
public:
    explicit SortingPaused(GridLevel& level) : m_level(level)
    {
        m_level.setSorting(GridLevel::SortingOff);
    }
    // Sorting comes on whatever it was before. A list that init_reqlist left unsorted and
    // load_reqlist had nothing for therefore starts sorting after its first added row.
    ~SortingPaused() { m_level.setSorting(GridLevel::SortingOn); }
    SortingPaused(const SortingPaused&) = delete;
    SortingPaused& operator=(const SortingPaused&) = delete;

private:
    GridLevel& m_level;
};

// Any kind but the fee kind counts as a check box, the empty one included, and case makes no
// difference.
bool isCheckBoxKind(const QString& kind)
{
    return kind.compare(Grading::kFeeKind, Qt::CaseInsensitive) != 0;
}

// A check-box value cell shows the value it holds: "1" ticked, anything else clear.
void showCheck(Grid& grid, int row)
{
    if (isCheckBoxKind(grid.text(row, kType)))
        grid.cell(row, kValue)
            .setCheck(grid.text(row, kValue) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Run this once per grid: a second call would connect the handlers again, and each edit or drop
// would be handled twice.
void dlgevent::init_reqlist(GridView* grid)
{
    GridLevel& level = ListCode::startColumns(grid->grid(), 4);
    // cmdplus_Click opens column 1 for typing, so the description has to stay at this index.
    ListCode::defineColumn(level, 1,
                           {"Description", "name", 1950, "", 0, GridEditSettings::Text,
                            GridEditSettings::CurrentCell});
    GridColumn& type = ListCode::defineColumn(
        level, 2,
        {"Type", "type", 1300, "", 0, GridEditSettings::DropDown, GridEditSettings::SingleClick});
    // Only the check-box kind is offered here. Fee rows come from load_reqlist or from a drop, and
    // both hand their kind to set_valuecell.
    type.style().edit.list().clear();
    type.style().edit.list().addItem(Grading::kCheckBoxKind,
                                     IconTheme::icon(QStringLiteral("checked")),
                                     QStringLiteral("CheckBox"));
    ListCode::defineColumn(
        level, 3,
        {"Value", "value", 1800, "", 0, GridEditSettings::CheckBox, GridEditSettings::SingleClick});
    level.setSortKey(0, kOrder);
    // Compared as text, order 10 would come before order 2.
    level.setSortCompare(0, GridLevel::CompareNumeric);
    level.setSorting(GridLevel::SortingOff);
    grid->grid().setDropHighlight(Grid::NoDropHighlight);

    m_drag->forwardEvents(false);
    // Requirement lists show the tick while they are dragged, whatever list they came from.
    connect(grid, &GridView::dragStarting, this, [](QDrag* drag, Qt::DropActions*) {
        const QPixmap tick = IconTheme::pixmap(QStringLiteral("tick"), 32);
        drag->setDragCursor(tick, Qt::CopyAction);
        drag->setDragCursor(tick, Qt::MoveAction);
    });
    // Runs after the list's own rule, which refuses the list's own rows.
    connect(grid, &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double,
                   GridView::DragPhase) { tlstreq_DragOver(effect); });
    connect(grid, &GridView::dropped, this,
            [this] { EventGuard::run(lcGrading(), [this] { tlstreq_DragDrop(); }); });
    connect(grid, &GridView::userSelectionChanged, this,
            [this] { EventGuard::run(lcGrading(), [this] { enablereqbuttons(); }); });
    connect(&grid->grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run(lcGrading(), [&] { tlstreq_CellEdited(row, column); });
    });
}

void dlgevent::load_reqlist()
{
    Grid& grid = tlstreq->grid();
    // Filled again after a refused save: the rows shown are those stored, once each.
    for (int row = grid.rowCount() - 1; row >= 0; --row) {
        // Going from the last row up keeps the indexes still to be visited valid while rows are
        // removed.
        if (grid.rowDepth(row) == 0)
            grid.removeRow(row);
    }
    const QList<Grading::Requirement> stored = m_event->requirements();
    if (stored.isEmpty())
        return;
    GridRedrawOff redrawOff(grid);
    for (const Grading::Requirement& requirement : stored) {
        const int row = grid.addRow(QString());
        // The stored key tells this row from one added in the window: cmdminus_Click records a
        // removal only for rows that have one.
        grid.setValue(row, kKey, requirement.k);
        grid.setValue(row, kName, requirement.name);
        grid.setValue(row, kIs, kRequirement);
        grid.setValue(row, kType, requirement.kind);
        set_valuecell(row, requirement.kind);
        grid.setValue(row, kValue, requirement.value);
        grid.setValue(row, kOrder, requirement.order);
        showCheck(grid, row);
    }
    grid.topLevel().setSorting(GridLevel::SortingOn);
}

// Callers hold a SortingPaused, as cmdplus_Click and tlstreq_DragDrop do. With sorting on, writing
// the order could move the row, and the index being filled and returned would point at another
// one. No key is written, which marks the row as not yet stored, and no value either, so a check
// box starts clear.
int dlgevent::add_reqrow(const QString& name, const QString& kind, int width)
{
    Grid& grid = tlstreq->grid();
    QList<int> orders;
    for (int row = 0; row < grid.rowCount(); ++row)
        orders << grid.value(row, kOrder).toInt();
    // The orders were collected before the new row is added, so its own empty order is not among
    // them.
    const int next = Grading::nextOrder(orders);
    const int row = grid.addRow(QString());
    grid.setValue(row, kName, name);
    grid.setValue(row, kType, kind);
    grid.setValue(row, kIs, kRequirement);
    if (width > 0)
        grid.setValue(row, kWidth, width);
    set_valuecell(row, kind);
    grid.setValue(row, kOrder, next);
    showCheck(grid, row);
    return row;
}

void dlgevent::set_valuecell(int row, const QString& kind)
{
    Grid& grid = tlstreq->grid();
    GridEditSettings& edit = grid.cell(row, kValue).style().edit;
    if (isCheckBoxKind(kind)) {
        edit.kind = GridEditSettings::CheckBox;
        return;
    }
    edit.kind = GridEditSettings::DropDown;
    GridDropDownList& list = edit.list();
    // Cleared first, so that a cell set up a second time does not list the fee groups twice.
    list.clear();
    for (const Grading::FeeGroup& group : Grading::gradingFeeGroups(DBCalls::gConn()))
        list.addItem(group.k, QIcon(), group.description);
    grid.touchStyles();
}

void dlgevent::enablereqbuttons()
{
    const Grid& grid = tlstreq->grid();
    const int selected = grid.selectedCount();
    const int current = grid.currentRow();
    // Moving needs exactly one selected row with a neighbour on that side. In a list of three, row
    // 0 can only go down, and row 2 can only go up because 2 < 2 fails.
    cmdup->setEnabled(selected == 1 && current > 0);
    cmddown->setEnabled(selected == 1 && current >= 0 && current < grid.rowCount() - 1);
    cmdminus->setEnabled(selected > 0);
}

void dlgevent::cmdplus_Click()
{
    Grid& grid = tlstreq->grid();
    int row = -1;
    {
        GridRedrawOff redrawOff(grid);
        // Declared after redrawOff and so destroyed before it: the rows are sorted again while
        // redrawing is still held back.
        SortingPaused paused(grid.topLevel());
        row = add_reqrow(QStringLiteral("New Requirement"), Grading::kCheckBoxKind, 0);
    }
    // The row is remembered by its id, because its index may no longer hold after change(). If the
    // id is not found again, the row is neither selected nor opened.
    const int id = grid.rowId(row);
    change();
    enablereqbuttons();
    // The new row's description opens for typing, as other lists' new rows do.
    row = grid.rowOfId(id);
    if (row >= 0 && tlstreq->isVisible()) {
        grid.clearSelection();
        grid.setRowSelected(row, true);
        grid.setCurrentRow(row);
        enablereqbuttons();
        tlstreq->editCell(row, 1);
    }
}

void dlgevent::cmdminus_Click()
{
    Grid& grid = tlstreq->grid();
    {
        GridRedrawOff redrawOff(grid);
        if (grid.selectedCount() > 0)
            change();
        // Removing a row also shortens the selection, so it is walked from its end and the
        // positions still to come keep their meaning.
        for (int i = grid.selectedCount() - 1; i >= 0; --i) {
            const int row = grid.selectedRow(i);
            const QString key = grid.text(row, kKey);
            if (!key.isEmpty())
                m_event->recordRemoval(key);
            grid.removeRow(row);
        }
    }
    enablereqbuttons();
}

// Swaps the order numbers of two neighbours and lets the sort move the rows. With step -1, a row
// of order 5 below one of order 3 becomes 3 and the other 5, so it comes out above. A step past
// either end of the list does nothing.
void dlgevent::moveRequirement(int step)
{
    Grid& grid = tlstreq->grid();
    if (grid.selectedCount() != 1)
        return;
    const int row = grid.selectedRow(0);
    const int neighbour = row + step;
    if (neighbour < 0 || neighbour >= grid.rowCount())
        return;
    {
        GridRedrawOff redrawOff(grid);
        // After the first write both rows hold the same order. Sorting at that moment could move
        // them and make the second write hit the wrong row.
        SortingPaused paused(grid.topLevel());
        const QVariant order = grid.value(row, kOrder);
        grid.setValue(row, kOrder, grid.value(neighbour, kOrder));
        grid.setValue(neighbour, kOrder, order);
    }
    change();
    enablereqbuttons();
}

void dlgevent::tlstreq_CellEdited(int row, int column)
{
    Grid& grid = tlstreq->grid();
    if (row < 0)
        return;
    const QString key = grid.columnLevelOfRow(row).column(column).key();
    if (key.compare(kType, Qt::CaseInsensitive) == 0) {
        // Another kind needs another sort of value cell; the tick is then drawn from the value
        // already in the row.
        set_valuecell(row, grid.text(row, kType));
        showCheck(grid, row);
    } else if (key.compare(kValue, Qt::CaseInsensitive) == 0 &&
               isCheckBoxKind(grid.text(row, kType))) {
        // The tick is turned into the text that showCheck and checklist() read, "1" or "0". A fee
        // row's value is left as the edit wrote it.
        const bool ticked = grid.cell(row, kValue).check() == Qt::Checked;
        grid.setValue(row, kValue, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    change();
}

void dlgevent::tlstreq_DragOver(Qt::DropAction* effect)
{
    if (*effect == Qt::IgnoreAction)
        return;
    const auto* source = qobject_cast<const QWidget*>(DragSource::current());
    // Only grids in event editors may drop here; a source that is null or not a widget is refused
    // as well.
    if (!source || WindowKinds::of(source->window()) != &EventDialogKind)
        *effect = Qt::IgnoreAction;
}

void dlgevent::tlstreq_DragDrop()
{
    QObject* source = DragSource::current();
    auto* sourceView = qobject_cast<GridView*>(source);
    if (!sourceView || sourceView == tlstreq ||
        WindowKinds::of(sourceView->window()) != &EventDialogKind)
        return;
    const Grid& from = sourceView->grid();
    Grid& grid = tlstreq->grid();
    int copied = 0;
    {
        GridRedrawOff redrawOff(grid);
        SortingPaused paused(grid.topLevel());
        for (int i = 0; i < from.selectedCount(); ++i) {
            const int row = from.selectedRow(i);
            if (from.text(row, kIs) != kRequirement)
                continue;
            // The key serves only to look up the stored width. The copy gets neither the key nor
            // the value, so it is a new requirement of this event, with an order of its own from
            // add_reqrow.
            const QString key = from.text(row, kKey);
            const int width =
                key.isEmpty() ? 0 : Grading::storedRequirementWidth(DBCalls::gConn(), key);
            add_reqrow(from.text(row, kName), from.text(row, kType), width);
            ++copied;
        }
    }
    // Copied requirements are an edit like any other: OK stores them.
    if (copied > 0)
        change();
    enablereqbuttons();
}

QList<Grading::Requirement> dlgevent::checklist() const
{
    const Grid& grid = tlstreq->grid();
    QList<Grading::Requirement> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // The values fill Requirement's members by position, so their sequence must follow the
        // struct's declaration. Rows come out in the order shown, and those added since loading
        // have an empty key.
        rows << Grading::Requirement{grid.text(row, kKey),
                                     grid.text(row, kName),
                                     grid.text(row, kType),
                                     grid.text(row, kValue),
                                     grid.value(row, kOrder).toInt(),
                                     grid.value(row, kWidth).toInt()};
    }
    return rows;
}
