// Rows dropped on the month grid: members from another list attend a lesson, stock from the
// stock library opens a member's transaction.
#include "core/Dialogs.h"
#include "core/ui/RoutinesOpeners.h"
#include "lists/ui/cDrag.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Error.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/MonthLessons.h"
#include "schedule/ui/RatingRuns.h"
#include "schedule/ui/dlgattendselect.h"
#include "schedule/ui/frmMonth.h"

#include <QComboBox>

namespace {

// Holds what a grid row stands for; the code below compares it with "Student", "Order" and
// "StockItem".
const QString kDropRowKind = QStringLiteral("is");
const QString kDropRowKey = QStringLiteral("k");

} // namespace

void frmMonth::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                           Qt::KeyboardModifiers, double x, double y)
{
    // Nothing for a drop from this grid or from outside the program.
    if (GridView* source = droppedFromList())
        dropRows(source, x, y);
}

// Records the whole batch with one call, then works out the ratings member by member. A failure
// while recording leaves by the throw, so no rating is touched and dropRows queues nothing.
void frmMonth::recordDropped(const QStringList& members, int column)
{
    int day = 0;
    QString classTime;
    // lessonColumnInfo also answers true for a column without a lesson tag, so the empty class
    // time needs its own test.
    if (members.isEmpty() || !lessonColumnInfo(column, day, classTime) || classTime.isEmpty())
        return;
    // The column's tag carries only the day; month and year come from the month on show.
    const QDate shown = month();
    try {
        Attendance::recordMembers(members, classTime, QDate(shown.year(), shown.month(), day));
    } catch (const talvora::Error& e) {
        throw talvora::Error(QStringLiteral("None of the %1 members dropped was recorded at the "
                                            "lesson %2: %3")
                                 .arg(members.size())
                                 .arg(grid().headerView(column).text, e.message()));
    }
    for (const QString& member : members)
        Schedule::updateMemberRatings(selectedart(), member, true);
}

void frmMonth::dropRows(GridView* sourceView, double x, double y)
{
    Grid& source = sourceView->grid();
    if (sourceView->objectName() == QLatin1String("tlstIcons")) {
        // A negative result means that no row lies under the pointer.
        const int target = drag().finditem(x, y);
        bool stock = false;
        // One stock row is enough, so the search stops at the first.
        for (int i = 0; i < source.selectedCount() && !stock; ++i)
            stock = source.text(source.selectedRow(i), kDropRowKind) == QLatin1String("StockItem");
        if (!stock || target < 0)
            return;
        const QString kind = grid().text(target, kDropRowKind);
        // An order row hangs under its member, so a drop on it counts for the parent row. A drop
        // on another kind of row gives -1 and opens nothing.
        const int member = kind == QLatin1String("Student") ? target
                           : kind == QLatin1String("Order") ? grid().parentRow(target)
                                                            : -1;
        // The transaction window takes every selected stock row at once.
        if (member >= 0)
            Routines::openpayment(grid().text(member, kDropRowKey), nullptr, member, &source,
                                  QString());
        return;
    }

    if (selectedclass().isEmpty()) {
        Dialogs::inform(QStringLiteral("Student add Error"),
                        QStringLiteral("Please ensure you select a class time first"),
                        Dialogs::Icon::Information);
        return;
    }
    cStudentUpdater& updater = Members::studentUpdater();
    int column = selectedLessonColumn();
    if (column < 0) {
        // The result of exec is not used: the column is read again afterwards, and if it is still
        // -1 nothing is recorded.
        dlgattendselect ask(this);
        ask.setup(this);
        ask.exec();
        column = selectedLessonColumn();
    }
    if (column >= 0) {
        // A key kept for this column marks the lesson as cancelled.
        if (!cancellations.k(column).isEmpty()) {
            Dialogs::inform(QStringLiteral("Class Cancelled"),
                            QStringLiteral("This class has been cancelled, no attendance can be "
                                           "recorded"),
                            Dialogs::Icon::Critical);
        } else {
            QStringList members;
            for (int i = 0; i < source.selectedCount(); ++i) {
                const int row = source.selectedRow(i);
                if (source.text(row, kDropRowKind) != QLatin1String("Student"))
                    continue;
                const QString member = menus::rowMemberKey(source, row);
                // A member selected through several rows goes in once, so neither the attendance
                // nor the updater gets the same key twice.
                if (!member.isEmpty() && !members.contains(member))
                    members << member;
            }
            // Recording comes before the updater is told: if it throws, the members are not
            // announced as changed.
            recordDropped(members, column);
            for (const QString& member : members)
                updater.add(member, true, true, QString());
        }
    }
    // Reached as well when the lesson is cancelled or no column was chosen; then no member was
    // added here.
    updater.doUpdates();
    updatelessoncount(0, 0);
}
