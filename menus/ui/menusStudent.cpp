/*
 * Builds a member list's context menu, fits it to the selection and carries out the item picked.
 * Everything meets at the items' key strings: the builders give them out, the enabling and refill
 * functions find items by them, and doStudentMenu chooses its branch by them. A requirement's item
 * carries the requirement's own key behind a prefix, so the choice alone tells which one to open.
 * The selection is read from the grid when a command runs, not when the menu is built.
 */
#include "menus/ui/menusStudent.h"

#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/cRedrawSort.h"
#include "menus/menusContractReq.h"
#include "menus/ui/menusItems.h"
#include "menus/ui/menusNewStudent.h"
#include "menus/ui/menusRows.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QStringList>
#include <QWidget>

namespace menus {

// A lookup result of 0 means the menu has no such item, so a menu without these commands is left
// as it is. With three rows selected, "newstudfam" is off and "editstud" on; with none, both are
// off.
void enableStudentItems(PopupMenu& menu, int selectedRows)
{
    const bool members = WindowFactory::has(StudentKind);
    if (const int item = menu.indexOfKey(QStringLiteral("newstudfam")))
        menu.setEnabled(item, members && selectedRows == 1);
    if (const int item = menu.indexOfKey(QStringLiteral("editstud")))
        menu.setEnabled(item, members && selectedRows >= 1);
}
namespace {

bool canOpen(const WindowKindBase& kind)
{
    return WindowFactory::has(kind);
}

// The refill, the removal and the dispatch share this prefix: requirement "17" gets the menu key
// "crel.17", and cutting off the five characters gives "17" back. A fixed item whose key began
// this way would vanish at the next refill.
const QString kRequirementPrefix = QStringLiteral("crel.");
const QString kRequirementSeparator = QStringLiteral("contractrelsep1");

// Keeps the order of the selection and drops rows without a member key, so the result can be
// shorter than the selection, or empty. Two selected rows of one member give its key twice.
QStringList selectedMemberKeys(Grid& grid)
{
    QStringList keys;
    for (int i = 0; i < grid.selectedCount(); ++i) {
        const QString key = rowMemberKey(grid, grid.selectedRow(i));
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

} // namespace

void setupStudentMenu(PopupMenu& pop, QWidget* form, QWidget* window)
{
    const bool cancelsPromotion = WindowKinds::traitsOf(form).cancelsPromotion;
    // The builder captures the flag by value instead of the form, so it holds no pointer to a
    // window that may have closed.
    storeMenu(pop, window, QStringLiteral("StudentMenu"),
              [cancelsPromotion](PopupMenu& menu, int parent) {
                  addStudentItems(menu, parent, cancelsPromotion);
              });
}

void addStudentItems(PopupMenu& pop, int parent, bool cancelsPromotion)
{
    const bool members = canOpen(StudentKind);
    addCommand(pop, QStringLiteral("&New Student...\tCtrl+N"), parent, QStringLiteral("newstudent"),
               QStringLiteral("newstud"), members);
    // Starts off even when the member window is registered; enableStudentItems turns it on for a
    // single selected row.
    addItem(pop, QStringLiteral("New Student in this &Family...\tCtrl+F"), parent,
            QStringLiteral("newinfamily"), QStringLiteral("newstudfam"), false);
    addCommand(pop, QStringLiteral("&Edit Student..."), parent, QStringLiteral("editstudent"),
               QStringLiteral("editstud"), members);
    addItem(pop, QStringLiteral("-"), parent, QString(), QStringLiteral("studsep1"));
    addContractReqMenu(pop, parent);
    addItem(pop, QStringLiteral("-"), parent, QString(), QStringLiteral("studsep2"));
    addCommand(pop, QStringLiteral("New &Transaction...\tCtrl+T"), parent, QStringLiteral("money"),
               QStringLiteral("newtrans"), canOpen(PaymentKind));
    if (cancelsPromotion) {
        addItem(pop, QStringLiteral("-"), parent, QString(), QString(), false);
        addItem(pop, QStringLiteral("&Cancel Promotion"), parent, QString(),
                QStringLiteral("cancelpromotion"));
    }
}

// The key "contractrelhead" must stay as it is, because fillContractReqMenu finds the submenu by
// it. "newcontractrel" lacks the requirement prefix and so survives each refill.
void addContractReqMenu(PopupMenu& pop, int parent)
{
    const int head = addItem(pop, QStringLiteral("Contract Requirements"), parent, QString(),
                             QStringLiteral("contractrelhead"));
    addCommand(pop, QStringLiteral("New Contract &Requirement..."), head, QString(),
               QStringLiteral("newcontractrel"), canOpen(ContractConfigKind));
    addItem(pop, QStringLiteral("-"), head, QString(), kRequirementSeparator);
}

// The removal comes before the early returns, so a submenu opened without a grid, members or
// requirements shows nothing left over from an earlier selection.
void fillContractReqMenu(PopupMenu& pop, Grid* grid)
{
    // The separator goes too: it comes back only above requirements.
    removeItems(pop, [](const QString& key) {
        return key.startsWith(kRequirementPrefix) || key == kRequirementSeparator;
    });
    if (!grid)
        return;
    const QStringList members = selectedMemberKeys(*grid);
    const int head = pop.indexOfKey(QStringLiteral("contractrelhead"));
    if (members.isEmpty() || head == 0)
        return;
    const QList<ContractRequirement> requirements = contractRequirementsFor(members);
    if (requirements.isEmpty())
        return;
    const bool enabled = canOpen(ContractConfigKind);
    addItem(pop, QStringLiteral("-"), head, QString(), kRequirementSeparator);
    for (const ContractRequirement& r : requirements) {
        addNamedCommand(pop, r.description, head,
                        r.needsAction ? QStringLiteral("contracts") : QString(),
                        kRequirementPrefix + r.key, enabled);
    }
}

// Requirement keys are matched by their prefix, the fixed commands by their whole key; a key that
// matches nothing has no effect. The grid may be null: the branches that dereference it test it
// first, the others only hand the pointer on.
void doStudentMenu(int index, PopupMenu& pop, Grid* grid, const QString& art, const QString& venue)
{
    const QString key = chosenKey(pop, index);
    if (key.startsWith(kRequirementPrefix)) {
        Routines::opencontractconfig(key.mid(kRequirementPrefix.size()), grid);
    } else if (key == QLatin1String("newcontractrel")) {
        Routines::opencontractconfig(QString(), grid);
    } else if (key == QLatin1String("newstud")) {
        newStudent(venue, art);
    } else if (key == QLatin1String("newstudfam")) {
        newStudentInFamily(grid, venue, art);
    } else if (key == QLatin1String("editstud") && grid) {
        // A row without a member has nothing to edit (an empty key would open a new member).
        for (const QString& member : selectedMemberKeys(*grid))
            Routines::openstudent(member, art);
    } else if (key == QLatin1String("newtrans")) {
        // The window takes its payer from the list's selected member or family.
        Routines::openpayment(QString(), grid, -1, nullptr, QString());
    } else if (key == QLatin1String("cancelpromotion") && grid) {
        cancelPromotion(*grid);
    }
}

// The database comes first and the list second: rows change only after the commit, so a failed
// update leaves the list as it was. Errors of this part reach the caller.
void cancelPromotion(Grid& grid)
{
    cRedrawSort redraw;
    redraw.storedisable(grid);
    try {
        QList<int> gradings;
        for (int i = 0; i < grid.selectedCount(); ++i) {
            const int row = grid.selectedRow(i);
            // The row's "k" is used below as a key of gradings, so rows of another kind must not
            // get into this list.
            if (grid.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                gradings << row;
        }
        Db::Transaction tx(DBCalls::gConn());
        for (int row : gradings) {
            Db::updateRecord(
                DBCalls::gConn(), QStringLiteral("update [gradings] set result=null where k=?"),
                {grid.text(row, QStringLiteral("k"))}, QStringLiteral("grading entry"));
        }
        // Reached only when each update has succeeded; a throw in the loop skips the commit.
        tx.commit();
        for (int row : gradings) {
            grid.clearValue(row, QStringLiteral("result"));
            // Changes together with the result, so the row does not keep the sort value of a
            // result it no longer has.
            grid.setValue(row, QStringLiteral("resultsort"), -1);
        }
    } catch (...) {
        // Redraw was held off above, so this way out must turn it on again too, or the list would
        // stay frozen after an error.
        redraw.enable();
        throw;
    }
    redraw.enable();
    // The lists that show belts show the grades the members hold without the results.
    QStringList members;
    for (int i = 0; i < grid.selectedCount(); ++i) {
        const int row = grid.selectedRow(i);
        // The broadcast needs the members' keys from "memberk"; the update used the keys of the
        // grading entries.
        if (grid.text(row, QStringLiteral("is")) == QLatin1String("Student"))
            members << grid.text(row, QStringLiteral("memberk"));
    }
    // The results are already committed here, so this step runs under its own guard, apart from
    // the errors of the update.
    EventGuard::runLogged(lcUi(), QStringLiteral("showing the belts without the results"),
                          [&] { Routines::updategradesall(members); });
}

} // namespace menus
