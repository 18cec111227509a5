/*
 * Writes the month's member rows: names, grade, a tick per lesson attended, money and the filter
 * that hides members without ticks. monthlist_fill does the work, either for a whole list or, in
 * update mode, for the members handed to it; monthlist_refresh reads the named members, runs that
 * update and removes those no longer found. monthlist_nonmember replaces the row for money that
 * belongs to no member. The caller's total and student count run on across updates, so a row's old
 * share is taken out before it is rewritten or removed. Rows are remembered by id, because row
 * numbers shift as rows come and go.
 */
#include "schedule/ui/MonthRows.h"

#include "lists/ListCodePhoto.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/MonthMembers.h"
#include "schedule/MonthMoney.h"
#include "schedule/ui/frmMonth.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <optional>

namespace ListCode {
namespace {

const QString kKey = QStringLiteral("k");
const QString kCount = QStringLiteral("count");
const QString kPaid = QStringLiteral("paid");
const QString kOrders = QStringLiteral("orders");
const QString kMemberNumber = QStringLiteral("membernumber");
// Filter value of a row without ticks; 0 marks a row that the filter never hides.
constexpr int kWithoutTicks = 1;

// The lesson columns by their header tag (day, two blanks, class-time key).
QHash<QString, int> lessonColumns(const Grid& grid, const frmMonth& window)
{
    QHash<QString, int> columns;
    // Bounded by both the grid and the tag list, so reading a tag stays in range: with 5 fixed
    // columns, 30 grid columns and 28 tags, columns 5 to 27 are read. If a tag occurs twice, the
    // first column keeps it.
    const int last = std::min<int>(grid.allLevels().columnCount(), int(window.datalist.size()));
    for (int c = std::max(window.fixedcols, 1); c < last; ++c) {
        const QString& tag = window.datalist.at(c);
        if (!tag.isEmpty() && !columns.contains(tag))
            columns.insert(tag, c);
    }
    return columns;
}

bool isLessonColumn(const Grid& grid, int c)
{
    return !grid.headerView(c).look.tag.isEmpty();
}

// An update starts the row afresh: no tick, money, alert or rows under it left from the last
// fill (an expanded row reads them again).
void clearRow(Grid& grid, int row, const frmMonth& window)
{
    // Runs backwards, because removing a child moves the ones after it down by one.
    for (int i = grid.childCount(row) - 1; i >= 0; --i)
        grid.removeRow(grid.childRow(row, i));
    for (int c = window.fixedcols; c < grid.allLevels().columnCount(); ++c) {
        if (isLessonColumn(grid, c))
            grid.cell(row, c).setCheck(Qt::Unchecked);
    }
    grid.clearValue(row, kPaid);
    grid.clearValue(row, kOrders);
    // The fill sets this back to waiting only if the member still has payments or orders.
    grid.setChildState(row, Grid::NoChildrenToLoad);
    setrowalert(grid.cell(row, 1).style(), false);
}

// The member rows of these case-folded keys (all of them without), in one walk of the list.
MonthRowIds rowIdsOf(const Grid& grid, const QSet<QString>* wanted)
{
    MonthRowIds ids;
    for (int i = 0; i < grid.topRowCount(); ++i) {
        const int row = grid.topRow(i);
        // Keys are folded so that letter case does not matter. Rows with an empty key, like the
        // Non-Member row, stay out of the map, and the first of two equal keys wins.
        QString key = grid.text(row, kKey).toCaseFolded();
        if (!key.isEmpty() && (!wanted || wanted->contains(key)) && !ids.contains(key))
            ids.insert(std::move(key), grid.rowId(row));
    }
    return ids;
}

// -1 when the member has no row, or its row went.
int rowOfMember(const Grid& grid, const MonthRowIds& ids, const QString& key)
{
    const auto it = ids.constFind(key.toCaseFolded());
    return it == ids.cend() ? -1 : grid.rowOfId(*it);
}

Db::Currency paidOn(const Grid& grid, int row)
{
    // A row without a readable amount counts as zero, so it can be subtracted without a check.
    return Db::Currency::tryFromVariant(grid.value(row, kPaid)).value_or(Db::Currency());
}

void nonMemberRow(Grid& grid, frmMonth& window, const Attendance::MemberMoney& money,
                  Db::Currency& total)
{
    const int row = grid.addRow(QString());
    grid.setValue(row, kMemberNumber, QString());
    grid.setValue(row, kKey, QString());
    grid.cell(row, 3).style().bold = true;
    grid.setValue(row, QStringLiteral("lastname"), QString());
    // Member rows hold name and key in this field; the z's come after ordinary names in an
    // ascending sort.
    grid.setValue(row, QStringLiteral("firstname,lastname"), QStringLiteral("zzzzzz"));
    grid.setValue(row, QStringLiteral("endoflisttag"), QStringLiteral("1"));
    // Keeps the row visible when members without ticks are hidden, although it has none itself.
    grid.setFilterValue(row, 0);
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("NULLPERSON"));
    grid.setValue(row, QStringLiteral("firstname"), QStringLiteral("Non-Member"));
    if (money.paidItems > 0) {
        grid.setValue(row, kPaid, QVariant::fromValue(money.paid));
        // Added only together with the value written on the row, so paidOn later takes out exactly
        // what went in.
        total += money.paid;
    }
    if (money.orderItems > 0)
        grid.setValue(row, kOrders, money.orderItems);
    grid.setChildState(row, Grid::ChildrenToLoad);
    // Nobody can be ticked on this row: its lesson cells show the empty picture.
    for (int c = window.fixedcols; c < grid.allLevels().columnCount(); ++c) {
        if (!window.cancellations.k(c).isEmpty())
            continue;
        GridCell cell = grid.cell(row, c);
        cell.style().edit.kind = GridEditSettings::CheckBox;
        cell.style().edit.checkPicture = QIcon();
        cell.setCheck(Qt::PartiallyChecked);
    }
}

} // namespace

MonthRowIds monthRowIds(const Grid& grid)
{
    return rowIdsOf(grid, nullptr);
}

// A full fill starts the total and count at zero and adds a row per member. An update rewrites the
// rows it finds and adds the rest. The result is true only if both the members and the money were
// read completely; the rows are written either way.
bool monthlist_fill(Grid& grid, const MonthRowSources& sources, frmMonth& window,
                    Db::Currency& total, ExpandedList& expanded, bool hideWithoutTicks,
                    int& studentcount, bool updateMode, std::vector<int>* written,
                    MonthRowIds* rowIds)
{
    // A map passed in must know every listed member's existing row: a key missing from it gets a
    // second row. Without one, an update looks up the rows itself.
    MonthRowIds own;
    MonthRowIds& ids = rowIds ? *rowIds : own;
    int currentRow = -1;
    // An update looks at the rows it rewrites alone: the others keep what they show.
    std::vector<int> rewritten;
    if (updateMode) {
        if (!rowIds) {
            QSet<QString> wanted;
            for (const Attendance::MonthMember& member : sources.members.members)
                wanted.insert(member.key.toCaseFolded());
            own = rowIdsOf(grid, &wanted);
        }
        for (const Attendance::MonthMember& member : sources.members.members) {
            // Ids are kept rather than row numbers, since clearing child rows renumbers the grid
            // before resetRows uses the list.
            if (const int row = rowOfMember(grid, ids, member.key); row >= 0)
                rewritten.push_back(grid.rowId(row));
        }
        // Must come before clearRow, which removes the child rows; resetRows brings the expanded
        // state back at the end.
        expanded.recordRows(grid, rewritten, kKey);
    } else {
        // Taken before the list is started anew, and given back by resetListState after the last
        // row.
        expanded.recordListState(grid, currentRow, kKey);
    }
    const bool any = !sources.members.members.empty();
    std::optional<GridRedrawOff> redraw;
    if (!updateMode) {
        total = Db::Currency();
        studentcount = 0;
        window.reinitstudents(any ? 1 : 0);
        if (any)
            redraw.emplace(grid);
    }

    const Attendance::MonthMoney& money = sources.money;
    const QHash<QString, int> columns = lessonColumns(grid, window);
    ListCode::BeltLabels belts;

    for (const Attendance::MonthMember& member : sources.members.members) {
        const QString& key = member.key;
        int row = updateMode ? rowOfMember(grid, ids, key) : -1;
        if (row >= 0) {
            grid.setFilterValue(row, 0);
            // The old share goes out before the new one comes in. With a total of 500 and 12
            // students, a row showing 40 paid and 3 ticks leaves 460 and 11; if it now has 60 paid
            // and 1 tick, the result is 520 and 12. The amount has to be read before clearRow
            // wipes it.
            if (grid.value(row, kCount).toInt() > 0)
                --studentcount;
            total -= paidOn(grid, row);
            clearRow(grid, row, window);
        } else {
            row = grid.addRow(member.number.isNull() ? QString() : member.number.toString());
            grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
            grid.setValue(row, kKey, key);
            // Lets a later member with the same folded key find this row instead of adding
            // another. A full fill leaves the map untouched.
            if (updateMode)
                ids.insert(key.toCaseFolded(), grid.rowId(row));
        }
        grid.setValue(row, kMemberNumber, member.number);
        grid.setValue(row, QStringLiteral("req"), member.req);
        grid.setValue(row, QStringLiteral("lastphoto"), member.lastPhoto);
        const bool alert = member.req != 0 || photoexpired(member.lastPhoto);
        if (alert)
            setrowalert(grid.cell(row, 1).style(), true);
        if (alert && grid.text(row, kMemberNumber).trimmed().isEmpty())
            grid.setValue(row, kMemberNumber, QStringLiteral("?"));
        grid.setValue(row, QStringLiteral("firstname"), member.givenNames);
        grid.setValue(row, QStringLiteral("lastname"), member.surname);
        // The key at the end, as in "Ana Lee k12", keeps two members of the same name apart and
        // their order steady.
        grid.setValue(row, QStringLiteral("firstname,lastname"),
                      member.givenNames + QLatin1Char(' ') + member.surname + QLatin1Char(' ') +
                          key);

        int items = 0;
        if (const auto it = money.members.constFind(key); it != money.members.cend()) {
            if (it->paidItems > 0) {
                grid.setValue(row, kPaid, QVariant::fromValue(it->paid));
                total += it->paid;
            }
            if (it->orderItems > 0)
                grid.setValue(row, kOrders, it->orderItems);
            items = it->paidItems + it->orderItems;
        }
        if (items > 0) {
            // The orders themselves are read only when the row is expanded. It starts closed, and
            // the recorded state is restored after the loop.
            grid.setChildState(row, Grid::ChildrenToLoad);
            grid.setExpanded(row, false);
        }

        // The grade of the window's art, and a tick per lesson attended.
        if (member.grade) {
            belts.show(grid, row, grid.allLevels().column(2).key(), member.grade->belt);
            grid.setValue(row, QStringLiteral("grade"), member.grade->grade);
            grid.setValue(row, QStringLiteral("beltk"), member.grade->belt);
            grid.setValue(row, QStringLiteral("level"), member.grade->level);
        } else if (!grid.hasValue(row, QStringLiteral("grade"))) {
            // Marks a row that never had a grade. A rewritten row whose member comes without one
            // keeps the grade it shows.
            grid.setValue(row, QStringLiteral("grade"), -1);
            grid.setValue(row, QStringLiteral("level"), -1);
        }
        // Counts only ticks in lessons that took place: of three lessons, one cancelled and one
        // without a column, the count is 1. The cancelled one shows a partial mark.
        int attended = 0;
        for (const QString& tag : member.lessons) {
            const int c = columns.value(tag, -1);
            if (c < 0)
                continue; // a lesson this month's columns do not show
            if (window.cancellations.k(c).isEmpty()) {
                grid.cell(row, c).setCheck(Qt::Checked);
                ++attended;
            } else {
                grid.cell(row, c).setCheck(Qt::PartiallyChecked);
            }
        }
        grid.setValue(row, kCount, attended);
        if (attended > 0)
            ++studentcount;
        grid.setFilterValue(row, attended == 0 ? kWithoutTicks : 0);
        if (written)
            written->push_back(grid.rowId(row));
    }

    if (money.nobody.paid > Db::Currency() || money.nobody.orderItems > 0)
        nonMemberRow(grid, window, money.nobody, total);
    // Applied once the rows have their filter values, so it covers new and rewritten rows
    // together.
    grid.setFilterHidden(kWithoutTicks, hideWithoutTicks);
    if (updateMode)
        expanded.resetRows(grid, rewritten, kKey);
    else
        expanded.resetListState(grid, currentRow, kKey);
    return sources.members.complete && money.complete;
}

// Rereads only the members named by the keys, and leaves the other rows as they are.
bool monthlist_refresh(Grid& grid, const QStringList& keys, frmMonth& window, Db::Currency& total,
                       ExpandedList& expanded, bool hideWithoutTicks, int& studentcount,
                       std::vector<int>* written, MonthRowIds* rowIds)
{
    const QDate shown = window.month();
    const Attendance::MonthMembers members =
        Attendance::monthMembers(shown, window.selecteddojang(), window.selectedart(), &keys);
    const Attendance::MonthMoney money = Attendance::monthMoney(shown, &keys);
    MonthRowIds own;
    if (!rowIds) {
        // Built from the keys asked for, not from the members read, so the rows of those who left
        // can be found as well.
        QSet<QString> wanted;
        for (const QString& key : keys)
            wanted.insert(key.toCaseFolded());
        own = rowIdsOf(grid, &wanted);
        rowIds = &own;
    }
    // The total trades what the rows showed for what they show now, row by row.
    const bool whole = monthlist_fill(grid, {members, money}, window, total, expanded,
                                      hideWithoutTicks, studentcount, true, written, rowIds);
    // Members who left the art or the location leave the month; a member the fill wrote stays,
    // whatever the letter case of the key named.
    QSet<QString> read;
    for (const Attendance::MonthMember& member : members.members)
        read.insert(member.key.toCaseFolded());
    for (const QString& key : keys) {
        const QString folded = key.toCaseFolded();
        if (folded.isEmpty() || read.contains(folded))
            continue;
        const auto it = rowIds->constFind(folded);
        if (it == rowIds->cend())
            continue;
        const int row = grid.rowOfId(*it);
        // Erased at once, so a key named twice, even in another letter case, cannot be subtracted
        // twice.
        rowIds->erase(it);
        if (row < 0)
            continue;
        // The row's share leaves the count and the total before the row goes, because both are
        // read from it.
        if (grid.value(row, kCount).toInt() > 0)
            --studentcount;
        total -= paidOn(grid, row);
        grid.removeRow(row);
    }
    return whole;
}

void monthlist_nonmember(Grid& grid, frmMonth& window, const Attendance::MemberMoney& nobody,
                         Db::Currency& total, ExpandedList& expanded, std::vector<int>* written)
{
    // The ids are collected first and the rows removed afterwards, since removing during the walk
    // would shift the rows still to be visited.
    std::vector<int> gone;
    for (int i = 0; i < grid.topRowCount(); ++i) {
        const int row = grid.topRow(i);
        if (grid.text(row, QStringLiteral("is")) == QLatin1String("NULLPERSON"))
            gone.push_back(grid.rowId(row));
    }
    expanded.recordRows(grid, gone, kKey);
    // Noted before the removal, so that the selection can pass to the new row.
    const int current = grid.currentRow();
    const bool wasCurrent =
        current >= 0 && std::find(gone.cbegin(), gone.cend(), grid.rowId(current)) != gone.cend();
    for (int id : gone) {
        const int row = grid.rowOfId(id);
        total -= paidOn(grid, row);
        grid.removeRow(row);
    }
    // With neither money nor orders left, the old row is gone and none replaces it.
    if (nobody.paid <= Db::Currency() && nobody.orderItems <= 0)
        return;
    nonMemberRow(grid, window, nobody, total);
    const std::vector<int> added{grid.rowId(grid.lastAddedRow())};
    expanded.resetRows(grid, added, kKey);
    // Looked up by id again, because restoring the expanded state can add rows and change the
    // number.
    if (wasCurrent)
        grid.setCurrentRow(grid.rowOfId(added.front()));
    if (written)
        written->push_back(added.front());
}

} // namespace ListCode
