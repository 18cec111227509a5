/*
 * Links the custom-field marks of one grid to the member windows that show them. Commands arrive
 * with a plain QWidget, which memberWindow turns into a frmStudent for its request key; the
 * overloads taking that key do the marking. A mandatory change made in one window is then repeated
 * in the others by syncmandatory.
 */
#include "members/ui/CustomFieldWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/customfieldmarks.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/frmStudent.h"
#include "platform/base/Error.h"
#include "platform/grid/ui/GridView.h"

namespace fieldhandler {
namespace {

// The cast gives null for a null pointer as well as for another kind of window, and both raise.
frmStudent& memberWindow(QWidget* window)
{
    auto* member = qobject_cast<frmStudent*>(window);
    if (!member)
        throw talvora::Error(
            QStringLiteral("The custom-field commands work only in a member window."));
    return *member;
}

} // namespace

void markcustomfields(frmStudent& window)
{
    markcustomfields(window.customfields()->grid(), window.kreq());
}

bool gotomissingcustom(frmStudent& window)
{
    CustomFieldsTab* tab = window.customfields();
    Grid& grid = tab->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Goes by the red mark in the grid, not the database, so the marks must be set first; the
        // topmost red row wins.
        if (!isRed(grid, row))
            continue;
        window.selecttab(frmStudent::Custom);
        tab->list()->setFocus(Qt::OtherFocusReason);
        grid.clearSelection();
        grid.setRowSelected(row, true);
        grid.setCurrentRow(row);
        return true;
    }
    return false;
}

void togglemandatory(QWidget* window, Grid& grid, int row, bool refresh, bool setting)
{
    frmStudent& member = memberWindow(window);
    const QString key = grid.text(row, QStringLiteral("k"));
    const std::optional<bool> made = togglemandatory(grid, row, refresh, setting, member.kreq());
    // Passed on only when the overload reports a new state and this isn't itself a refresh.
    if (made && !refresh)
        syncmandatory(window, key, *made);
}

void togglerequested(QWidget* window, Grid& grid, int row, bool setting)
{
    togglerequested(grid, row, setting, memberWindow(window).kreq());
}

void syncmandatory(QWidget* window, const QString& fieldKey, bool setting)
{
    for (QWidget* other : WindowFactory::loadedOfKind(StudentKind)) {
        auto* member = qobject_cast<frmStudent*>(other);
        if (!member || other == window)
            continue;
        Grid& grid = member->customfields()->grid();
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.text(row, QStringLiteral("k")).compare(fieldKey, Qt::CaseInsensitive) == 0) {
                // Calls the overload that takes a request key, with refresh true, so the change
                // isn't sent round the windows again.
                togglemandatory(grid, row, true, setting, member->kreq());
                break;
            }
        }
    }
}

} // namespace fieldhandler
