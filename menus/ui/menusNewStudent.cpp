/*
 * Keeps a single window for entering new members and sends the new-member commands through it. If
 * that window is visible, a command only brings it forward with a warning; otherwise a blank
 * record is loaded into it, creating it if needed, and it is shown. The window is held in one
 * shared QPointer, so after its deletion it reads as null and the next command makes another.
 */
#include "menus/ui/menusNewStudent.h"

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusRows.h"
#include "platform/grid/Grid.h"

#include <QPointer>
#include <QWidget>

namespace menus {
namespace {

QPointer<QWidget>& newStudentWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool isLoaded(const QWidget* window)
{
    return window && !Routines::isUnloaded(window);
}

// A window that is loaded but hidden does not count as open, so the next command reuses it with a
// blank record.
bool newStudentOpen()
{
    QWidget* window = newStudentWindow();
    return isLoaded(window) && window->isVisible();
}

void showNewStudent()
{
    QWidget* window = newStudentWindow();
    if (!isLoaded(window))
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QWidget* gNewStudent()
{
    return newStudentWindow();
}

void loadBlankStudent(const QString& venue, const QString& art)
{
    const auto loadBlank = [&](QWidget* window) {
        int tab = 0;
        WindowFactory::offerOf(StudentKind, window)->set_student(QString(), venue, tab, art);
    };
    // A reference, so assigning the created window below stores it for later calls.
    QPointer<QWidget>& window = newStudentWindow();
    if (isLoaded(window)) {
        loadBlank(window);
        return;
    }
    // Creation can yield null; showNewStudent then finds nothing loaded and does nothing.
    window = WindowFactory::create(StudentKind);
    if (!window)
        return;
    // The new window shows what it could load; the user fills in the rest.
    EventGuard::runLogged(lcErrors(), QStringLiteral("loading a new member"),
                          [&] { loadBlank(window); });
}

void newStudent(const QString& venue, const QString& art)
{
    if (newStudentOpen()) {
        warnNewStudentOpen();
        return;
    }
    loadBlankStudent(venue, art);
    showNewStudent();
}

void newStudentInFamily(Grid* grid, const QString& venue, const QString& art)
{
    if (newStudentOpen()) {
        warnNewStudentOpen();
        return;
    }
    loadBlankStudent(venue, art);
    // The window is tested again because loadBlankStudent may have failed to make one.
    if (grid && grid->selectedCount() > 0 && isLoaded(newStudentWindow())) {
        const QString member = rowMemberKey(*grid, grid->selectedRow(0));
        // An empty key means the row leads to no member; the new record then stays blank.
        if (!member.isEmpty())
            WindowFactory::offerOf(StudentKind, newStudentWindow())->copystudentdetails(member);
    }
    showNewStudent();
}

void warnNewStudentOpen()
{
    showNewStudent();
    Dialogs::ask({QStringLiteral("Multiple new students"),
                  QStringLiteral("Please complete entering this students details first."),
                  Dialogs::Icon::None, Dialogs::Ok});
}

} // namespace menus
