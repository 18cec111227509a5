// What the month window offers others: the refresh of the members of a broadcast, the report
// parameters, the class-time questions, and its toolbar and menu commands.
#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/GridRedrawOff.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Error.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/popupmenu/PopupMenu.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/MonthRows.h"
#include "schedule/ui/frmMonth.h"

#include <QAction>
#include <QDateEdit>
#include <QScopeGuard>
#include <QSet>
#include <QToolBar>

namespace {

const QString kMonthRowKey = QStringLiteral("k");
const QString kPaid = QStringLiteral("paid");
const QString kMonthCount = QStringLiteral("count");
// Rows no fill writes; the inactive button shows or hides them with the month's count.
constexpr int kFilterTen = 10;

// A cell that holds no amount counts as zero, so empty rows can be summed too.
Db::Currency paidOf(const Grid& grid, int row)
{
    return Db::Currency::tryFromVariant(grid.value(row, kPaid)).value_or(Db::Currency());
}

} // namespace

// --- The member-change broadcast -----------------------------------------------------------------

void frmMonth::updateMembers()
{
    // Without a location, a class and an art there is no month list to refresh.
    if (selecteddojang().isEmpty() || m_storedClass.isEmpty() || m_storedArt.isEmpty())
        return;
    cStudentUpdater& updater = Members::studentUpdater();
    // Comes before the list is read, so the batch is built from the refilled one.
    updater.refillRemoved();
    QStringList keys;
    for (const QString& key : updater.removed()) {
        if (!key.isEmpty())
            keys << key;
    }
    // Stops before the three queries when the batch names no member.
    if (keys.isEmpty())
        return;
    GridRedrawOff redraw(grid());
    Grid& g = grid();

    // The month's total loses what the refreshed rows showed and gains what they show now.
    const QSet<QString> batch(keys.begin(), keys.end());
    Db::Currency before;
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
        // Summed before the fill, while the rows still show their old amounts.
        if (batch.contains(g.text(row, kMonthRowKey)))
            before += paidOf(g, row);
    }
    const QDate shown = month();
    // The three queries get the same keys, so only the batch is read again and not the whole
    // month.
    auto members = Attendance::attendMatrix(shown, selecteddojang(), selectedart(), &keys);
    auto payments = Attendance::monthPayments(shown, &keys);
    auto orders = Attendance::monthOrders(shown, &keys);
    Db::Currency now;
    ListCode::monthlist_fill(g, {*members, *payments, *orders}, *this, now, m_expanded,
                             m_inactive->isChecked(), studentcount, selectedart(), true);
    // Members who left the art or the location leave the month.
    for (const QString& key : updater.removed()) {
        // Runs from the bottom up, so removing a row does not shift the ones still to be looked
        // at.
        for (int i = g.topRowCount() - 1; i >= 0; --i) {
            const int row = g.topRow(i);
            if (key.isEmpty() || g.text(row, kMonthRowKey).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // Only members with an attendance are in studentcount, so a row with a count of 0 must
            // not lower it.
            if (g.value(row, kMonthCount).toInt() > 0)
                --studentcount;
            g.removeRow(row);
        }
    }
    // With a total of 500, where the batch showed 80 before and 120 now, the month comes to 540.
    m_total = m_total - before + now;
    // The marks and the counts come last, when the rows and the total are final.
    markLessonExceptions();
    showMonthCounts();
}

// --- Report parameters -------------------------------------------------------------------------

QString frmMonth::makesqlparam(const QString& name, const QString& field) const
{
    // Each known name is turned into a condition on the given field from what the window shows;
    // the first match returns. Order rows in the selection are passed over, since only member rows
    // carry a member's key.
    if (name == QLatin1String("Student")) {
        QStringList keys;
        const Grid& g = grid();
        for (int i = 0; i < g.selectedCount(); ++i) {
            const int row = g.selectedRow(i);
            if (g.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                keys << g.text(row, kMonthRowKey);
        }
        return ReportParams::in(field, keys);
    }
    if (name == QLatin1String("Venue"))
        return ReportParams::equals(field, selecteddojang());
    if (name == QLatin1String("Art"))
        return ReportParams::equals(field, selectedart());
    if (name == QLatin1String("Class"))
        return ReportParams::equals(field, selectedclass());
    // Tried with every name that got this far; an empty answer means it is no date parameter, and
    // the tests go on.
    if (const QString part = ReportParams::datePart(name, field, month()); !part.isEmpty())
        return part;
    if (name == QLatin1String("Classtime")) {
        int day = 0;
        QString classTime;
        const int column = selectedLessonColumn();
        // Without a chosen lesson the answer is none() and not the all() at the end, so the report
        // does not widen to every class time.
        if (column < 0 || !lessonColumnInfo(column, day, classTime))
            return ReportParams::none();
        return ReportParams::equals(field, classTime);
    }
    // A name this window does not know sets no limit.
    return ReportParams::all();
}

// --- Class times -------------------------------------------------------------------------------

bool frmMonth::isclass(const QDate& day) const
{
    // One class time that falls on the day is enough, so the search stops there.
    for (int i = 0; i < numtimes(); ++i) {
        if (testitem(i, day))
            return true;
    }
    return false;
}

// --- Toolbar and menus -------------------------------------------------------------------------

int frmMonth::clampDay(int month, int day, int year)
{
    // The month may lie outside 1 to 12, as it is counted on from January: month 13 of 2023 is
    // January 2024, month 0 is December 2022. The day is then cut to that month's length, so day
    // 31 in month 2 of 2023 gives 28.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    return std::min(day, first.daysInMonth());
}

QAction* frmMonth::button(const QString& key) const
{
    return tool(key);
}

void frmMonth::toolClicked(QAction* tool)
{
    ctb_ButtonClick(tool);
}

void frmMonth::ctb_ButtonClick(QAction* pressed)
{
    Grid& g = grid();
    if (pressed == m_inactive) {
        BusyPointer busy;
        GridRedrawOff redraw(g);
        const bool checked = m_inactive->isChecked();
        g.setFilterHidden(1, checked);
        // The filter's rows show if any member has an attendance, or if the button is checked and
        // the grid has other than exactly one row. The call below takes the opposite, as it sets
        // what is hidden.
        const bool tenShown = (g.rowCount() != 1 && checked) || studentcount != 0;
        g.setFilterHidden(kFilterTen, !tenShown);
    } else if (pressed == m_collapse) {
        g.collapseAll();
    } else if (pressed == m_prevmonth || pressed == m_nextmonth) {
        // Disabled while the other month loads, so the button cannot start a second change; the
        // guard enables it again on every way out, an exception included.
        pressed->setEnabled(false);
        const auto enable = qScopeGuard([pressed] { pressed->setEnabled(true); });
        const QDate shown = month();
        const int step = pressed == m_prevmonth ? -1 : 1;
        // Stepping from the first of the month gives the right year and month without regard to
        // the day. The day comes from clampDay, which gets the unadjusted month: from 31 January
        // forward this gives 28 or 29 February.
        const QDate first = QDate(shown.year(), shown.month(), 1).addMonths(step);
        setmonth(QDate(first.year(), first.month(),
                       clampDay(shown.month() + step, shown.day(), shown.year())));
    }
}

void frmMonth::menuClicked(int index)
{
    menus::memberListMenuClick(menubar(), index, this, grid(), selectedart(), selecteddojang());
}

void frmMonth::menuOpening(int index)
{
    // The answer names the menu being opened; the member items are set only for that one.
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuStudentsTOP"))
        enablestudentitems(menubar());
}

void frmMonth::enablestudentitems(PopupMenu& menu)
{
    menus::enableStudentItems(menu, grid().selectedCount());
}
