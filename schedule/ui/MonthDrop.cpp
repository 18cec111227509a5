/*
 * Rows dropped on the month grid take one of two paths, chosen by the object name of the view they
 * come from: stock goes to a member's payment window, all else is reduced to member keys and
 * recorded at one lesson. For members, dropRows settles the lesson column and turns away a
 * cancelled one, then recordDropped stores the attendance before it touches ratings, lists or the
 * lesson count. A failed store leaves by exception with none of those refreshed.
 */
#include "schedule/ui/MonthDrop.h"

#include "core/Dialogs.h"
#include "core/ui/AfterSave.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "lists/ui/cDrag.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/MonthLessons.h"
#include "schedule/ui/dlgattendselect.h"
#include "schedule/ui/frmMonth.h"

namespace MonthDrop {
namespace {

const QString kDropRowKind = QStringLiteral("is");
const QString kDropRowKey = QStringLiteral("k");

void dropStock(frmMonth& window, Grid& source, double x, double y)
{
    Grid& grid = window.grid();
    const int target = window.drag().finditem(x, y);
    bool stock = false;
    // One stock row among the selected is enough, so the search stops at the first: the payment
    // window is handed the source grid itself and not a list of rows.
    for (int i = 0; i < source.selectedCount() && !stock; ++i)
        stock = source.text(source.selectedRow(i), kDropRowKind) == QLatin1String("StockItem");
    if (!stock || target < 0)
        return;
    const QString kind = grid.text(target, kDropRowKind);
    // An order stands for the member above it: dropped on an order in row 7 whose parent is row 5,
    // the stock goes to the member in row 5. Any other kind of row gives -1 and the drop does
    // nothing.
    const int member = kind == QLatin1String("Student") ? target
                       : kind == QLatin1String("Order") ? grid.parentRow(target)
                                                        : -1;
    // The transaction window takes every selected stock row at once.
    if (member >= 0)
        Routines::openpayment(grid.text(member, kDropRowKey), nullptr, member, &source, QString());
}

// Keeps the order of the selection. Rows that are not members or give no key are left out, and a
// member selected in two rows is taken once, so the counts in the messages are of members and not
// of rows.
QStringList droppedMembers(Grid& source)
{
    QStringList members;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        if (source.text(row, kDropRowKind) != QLatin1String("Student"))
            continue;
        const QString member = menus::rowMemberKey(source, row);
        if (!member.isEmpty() && !members.contains(member))
            members << member;
    }
    return members;
}

} // namespace

bool recordDropped(frmMonth& window, const QStringList& members, int column)
{
    int day = 0;
    QString classTime;
    // lessonColumnInfo has to run before classTime is tested, since it fills it. It also returns
    // true for a column without a tag, which only the empty class time gives away.
    if (members.isEmpty() || !window.lessonColumnInfo(column, day, classTime) ||
        classTime.isEmpty())
        return false;
    // The column knows only the day; year and month come from the window. With March 2025 shown, a
    // column tagged for day 14 means 14 March 2025.
    const QDate shown = window.month();
    const QString lesson = window.grid().headerView(column).text;
    Attendance::RecordedMembers recorded;
    try {
        recorded = Attendance::recordMembers(
            members, classTime, QDate(shown.year(), shown.month(), day), window.selectedart());
    } catch (const talvora::Error& e) {
        throw talvora::Error(QStringLiteral("None of the %1 members dropped was recorded at the "
                                            "lesson %2: %3")
                                 .arg(members.size())
                                 .arg(lesson, e.message()));
    }
    // Recorded is recorded: what follows is told as such, never as a failed drop.
    cStudentUpdater& updater = Members::studentUpdater();
    // The lambda refers to locals of this function, so it has to run before recordDropped returns.
    // Inside it the accounts are read first, and the members are all queued before one update run
    // serves them together.
    AfterSave::refresh(
        lcSchedule(),
        {.title = QStringLiteral("Attendance Saved"),
         .saved = QStringLiteral("The attendance of the %1 members dropped at the "
                                 "lesson %2 was saved")
                      .arg(members.size())
                      .arg(lesson),
         .unread = QStringLiteral("their accounts, their ratings and the lists showing them"),
         .then = QStringLiteral("Choose the month again to see them.")},
        [&] {
            recorded.readAccounts();
            for (const auto& [member, rungs] : recorded.rungs)
                Attendance::tellRatings(member, rungs, &Routines::updateratingsall);
            for (const QString& member : members)
                updater.add(member, true, true, QString());
            updater.doUpdatesOrRaise();
            window.updatelessoncount(0, 0);
        });
    return true;
}

void dropRows(frmMonth& window, GridView* sourceView, double x, double y)
{
    Grid& source = sourceView->grid();
    if (sourceView->objectName() == QLatin1String("tlstIcons")) {
        dropStock(window, source, x, y);
        return;
    }
    if (window.selectedclass().isEmpty()) {
        Dialogs::inform(QStringLiteral("Student add Error"),
                        QStringLiteral("Please ensure you select a class time first"),
                        Dialogs::Icon::Information);
        return;
    }
    cStudentUpdater& updater = Members::studentUpdater();
    // Without a chosen lesson the user is asked. The dialog's result is not used: the column is
    // read from the window again, and a value still negative means no lesson was picked.
    int column = window.selectedLessonColumn();
    if (column < 0) {
        dlgattendselect ask(&window);
        ask.setup(&window);
        ask.exec();
        column = window.selectedLessonColumn();
    }
    // markLessonExceptions gives a key to lessons on a tag day as well as to cancelled ones, so
    // both are refused here.
    if (column >= 0 && !window.cancellations.k(column).isEmpty()) {
        Dialogs::inform(QStringLiteral("Class Cancelled"),
                        QStringLiteral("This class has been cancelled, no attendance can be "
                                       "recorded"),
                        Dialogs::Icon::Critical);
    } else if (column >= 0 && recordDropped(window, droppedMembers(source), column)) {
        // recordDropped has already updated the lists and the count. The other outcomes (no
        // lesson, a cancelled one, nothing recorded) go on to the two calls below.
        return;
    }
    updater.doUpdates();
    window.updatelessoncount(0, 0);
}

} // namespace MonthDrop
