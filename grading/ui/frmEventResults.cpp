// What the instructor records on the grading events window's member grid: the belt reached and
// the venue graded for, results stepped a belt up or down with the plus and minus keys, and the
// requirement ticks, one member at a time or for the chosen members at once.
#include "core/DBCalls.h"
#include "core/ui/AfterSave.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "grading/EventEntries.h"
#include "grading/GradingLog.h"
#include "grading/ui/frmEvent.h"
#include "lists/DataLinksGrid.h"
#include "lists/cRedrawSort.h"
#include "lists/ui/GridRedrawOff.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QLabel>

namespace {

// Columns are addressed by position in the grid's top level. Everything from kFirstTickColumn
// rightwards is handled as a requirement, so a column inserted before it means changing all three
// numbers.
constexpr int kPromotedColumn = 5;
constexpr int kVenueColumn = 6;
constexpr int kFirstTickColumn = 7;
const QString kResultRowKind = QStringLiteral("is");

// The row number is tested first, so the grid is never asked about a negative row. Only top rows
// of the student kind pass; child rows and other kinds are ignored by every edit and menu here.
bool isEntrantRow(const Grid& g, int row)
{
    return row >= 0 && g.parentRow(row) < 0 &&
           g.text(row, kResultRowKind) == QLatin1String("Student");
}

// The lists that show belts show the stored results' new grades; the results are stored
// whatever they do.
void announceGrades(const Grid& g, const QList<int>& rows)
{
    QStringList members;
    for (int row : rows)
        members << g.text(row, QStringLiteral("memberk"));
    EventGuard::runLogged(lcGrading(), QStringLiteral("showing the new belts"),
                          [&] { Routines::updategradesall(members); });
}

} // namespace

// --- Results and venues ----------------------------------------------------------------------

void frmEvent::listCellEdited(int row, int column)
{
    // The grid already shows the edited value when this runs, so each branch reads the cell,
    // stores it, and only then updates what depends on it.
    Grid& members = grid();
    if (!isEntrantRow(members, row))
        return;
    const Grading::Entry entry = entryAt(row);
    if (column == kPromotedColumn) {
        const QString belt = members.text(row, QStringLiteral("result"));
        // Results are cleared with Cancel Promotion, never by an empty choice.
        if (belt.isEmpty())
            return;
        // A failed write is thrown on out of this call, so the sort level is set and the belt
        // announced only for a result that was stored.
        writeShowingStored([&] { Grading::setResults({{entry, belt}}); });
        setresultsort(row, belt);
        announceGrades(members, {row});
    } else if (column == kVenueColumn) {
        const QString venue = members.text(row, QStringLiteral("venue"));
        // An empty venue is stored as a null value, not as empty text, and the filter below is
        // given that same value.
        const QVariant stored = venue.isEmpty() ? QVariant() : QVariant(venue);
        writeShowingStored([&] { Grading::setVenue(entry, stored); });
        filtermemberrow(row, stored, venuefilter());
    } else if (column >= kFirstTickColumn) {
        // Only a full tick counts as 1. A partly checked cell is stored as 0, the same as an
        // unticked one; the value 2 comes only from the tick menu.
        const int value = members.cell(row, column).check() == Qt::Checked ? 1 : 0;
        writeShowingStored([&] { setsubmission(row, column, value); });
    }
}

// Wraps each write made from the grid. If it fails with a talvora::Error, the entrants are read
// again so that the grid drops the unsaved edit, and the same error then goes on to the caller.
// Exceptions of other types pass straight through without a reload.
void frmEvent::writeShowingStored(const std::function<void()>& write)
{
    try {
        write();
    } catch (const talvora::Error&) {
        reloadShowingStored();
        throw;
    }
}

// Runs while a write error is being handled, so a talvora::Error from the reading is logged and
// kept here. The caller then receives the original write error instead of this second one.
void frmEvent::reloadShowingStored()
{
    try {
        reloadevent();
    } catch (const talvora::Error& e) {
        qCWarning(lcGrading).noquote() << "Entrants not read again:" << e.message();
        // Rows that may differ from what is stored are not left showing as if they were.
        grid().clear();
        if (QLabel* status = panel(1))
            status->setText(QStringLiteral("Entrants could not be read: choose the event again"));
    }
}

// Fills the hidden number that results are ordered by. It is -1 when the belt is empty, is not in
// the belts table or has no level there.
void frmEvent::setresultsort(int row, const QString& belt)
{
    qint64 level = -1;
    if (!belt.isEmpty()) {
        const auto found = DBCalls::gConn().openRecordset(
            QStringLiteral("select level from belts where k=?"), {belt});
        if (!found->eof() && !found->isNull(QStringLiteral("level")))
            level = found->longValue(QStringLiteral("level"));
    }
    grid().setValue(row, QStringLiteral("resultsort"), level);
}

// Finds the belt `step` places along the promotion column's own drop-down list. The belt comes
// back unchanged when the column or its list is missing, or when the belt is not in that list.
QString frmEvent::nextbelt(const QString& belt, int step) const
{
    const GridLevel& level = grid().topLevel().columnsOwner();
    if (level.columnCount() <= kPromotedColumn)
        return belt;
    const GridDropDownList* belts = level.column(kPromotedColumn).style().edit.listIfAny();
    const int at = belts ? belts->indexOfKey(belt) : -1;
    if (at < 0)
        return belt;
    // With 10 items, index 9 and step 1 give 10, which is past the end, so the belt stays; index 0
    // and step -1 give -1 and stay too.
    const int next = at + step;
    return next < 0 || next >= belts->count() ? belt : belts->item(next).key;
}

// Works in two passes: the first collects the new belts of the chosen entrants without touching
// the grid, the second shows them after one call has stored them all. Without a belt list in the
// promotion column nothing happens.
void frmEvent::stepresults(int step)
{
    Grid& members = grid();
    const GridLevel& level = members.topLevel().columnsOwner();
    const GridDropDownList* belts = level.columnCount() > kPromotedColumn
                                        ? level.column(kPromotedColumn).style().edit.listIfAny()
                                        : nullptr;
    if (!belts)
        return;
    // Stored first: the grid shows a result only once it is stored.
    Grading::Results results;
    // Runs parallel to `results`: entry i of both belongs to the same member, which the loops
    // below rely on. Append to both or to neither.
    QList<int> rows;
    for (int i = 0; i < members.selectedCount(); ++i) {
        const int row = members.selectedRow(i);
        if (!isEntrantRow(members, row))
            continue;
        // A member with a result steps on from it; one without starts from the present grade, so
        // the first plus gives the belt after that grade.
        const QString result = members.text(row, QStringLiteral("result"));
        const QString start =
            result.isEmpty() ? members.text(row, QStringLiteral("grade")) : result;
        // A member with neither result nor grade has no belt to step from.
        if (belts->indexOfKey(start) < 0)
            continue;
        // At either end of the list nextbelt returns the starting belt, and it is stored all the
        // same. A member without a result whose grade is last in the list thus gets that grade as
        // the result.
        results.append({entryAt(row), nextbelt(start, step)});
        rows << row;
    }
    // If this throws, the grid has been reloaded or cleared and the collected row numbers no
    // longer count; nothing below runs.
    writeShowingStored([&] { Grading::setResults(results); });
    // The freeze spans both loops, so the grid is released only when results and sort levels have
    // been set together.
    cRedrawSort frozen;
    frozen.storedisable(members);
    // Every stored result shows before the sort levels are read.
    for (int i = 0; i < rows.size(); ++i)
        members.setValue(rows[i], QStringLiteral("result"), results[i].second);
    // By now the results are stored, so trouble in reading the belt levels has to be told as a
    // saved change with an incomplete display, not as a failed save.
    AfterSave::refresh(lcGrading(),
                       {.title = QStringLiteral("Results Saved"),
                        .saved = QStringLiteral("The results were saved"),
                        .unread = QStringLiteral("the belts to sort them by"),
                        .then = QStringLiteral("Choose the event again to see them in order.")},
                       [&] {
                           for (int i = 0; i < rows.size(); ++i)
                               setresultsort(rows[i], results[i].second);
                       });
    frozen.enable();
    announceGrades(members, rows);
}

// --- Requirement ticks -------------------------------------------------------------------------

void frmEvent::setsubmission(int row, int column, int value)
{
    // The event comes from the current row of the events list and the requirement from the
    // column's key. The tick is drawn after the store call, so an error leaves the cell unmarked.
    Grid& members = grid();
    Grading::setSubmissions(DataLinks::tlistkey(m_tlstevents->grid(), QStringLiteral("k")),
                            members.topLevel().columnsOwner().column(column).key(), value,
                            {members.text(row, QStringLiteral("memberk"))});
    showtick(row, column, value);
}

// Returns false when the point is not on an entrant's tick cell, and true once the menu has been
// shown, even if nothing was chosen from it.
bool frmEvent::showTickMenu(double x, double y)
{
    Grid& members = grid();
    const GridHit hit = list()->hitTest(x, y);
    if (hit.row < 0 || hit.column < kFirstTickColumn || !isEntrantRow(members, hit.row))
        return false;
    const GridColumn& column = members.topLevel().columnsOwner().column(hit.column);
    // Position alone is not enough: a column in the tick range whose cells are not check boxes
    // gets no menu.
    if (column.style().edit.kind != GridEditSettings::CheckBox)
        return false;
    PopupMenu ticks;
    menus::startMenu(ticks, this);
    menus::addItem(ticks, QStringLiteral("Set all &Checked"), 0, QStringLiteral("checked"),
                   QStringLiteral("checkall"));
    menus::addItem(ticks, QStringLiteral("Set all &Unchecked"), 0, QStringLiteral("unchecked"),
                   QStringLiteral("uncheckall"));
    menus::addItem(ticks, QStringLiteral("&Hide All"), 0, QString(), QStringLiteral("hideall"));
    const int chosen = PopupMenuView::show(ticks, list()->viewport(),
                                           QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    // Zero means the menu was closed without a choice; nothing is stored.
    if (chosen == 0)
        return true;
    const QString key = menus::chosenKey(ticks, chosen);
    // "hideall" is the one remaining item, so it falls through to 2.
    const int value = key == QLatin1String("checkall")     ? 1
                      : key == QLatin1String("uncheckall") ? 0
                                                           : 2;
    // The click supplies only the column. The members come from the selection, so a clicked row
    // outside it is left as it was.
    QList<int> rows;
    QStringList chosenMembers;
    for (int i = 0; i < members.selectedCount(); ++i) {
        const int row = members.selectedRow(i);
        if (isEntrantRow(members, row)) {
            rows << row;
            chosenMembers << members.text(row, QStringLiteral("memberk"));
        }
    }
    // All members go into one store call, and the ticks are redrawn only if it returns.
    writeShowingStored([&] {
        Grading::setSubmissions(DataLinks::tlistkey(m_tlstevents->grid(), QStringLiteral("k")),
                                column.key(), value, chosenMembers);
    });
    GridRedrawOff redrawOff(members);
    for (const int row : rows)
        showtick(row, hit.column, value);
    return true;
}
