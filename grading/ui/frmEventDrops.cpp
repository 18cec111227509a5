// Rows dropped on the grading events window's member grid: members are entered in the chosen
// event (or, already entered, given the venue chosen in the venue list); fees and stock go on
// a new bill of each entrant dropped on, order lines become an entrant's grading fees, and
// item families open the entrant's transaction window.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesOpeners.h"
#include "grading/EntryCharges.h"
#include "grading/EventEntries.h"
#include "grading/GradingLog.h"
#include "grading/ui/frmEvent.h"
#include "lists/DataLinksGrid.h"
#include "lists/ui/cDrag.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

const QString kStudentRowKind = QStringLiteral("Student");
const QString kOrderRowKind = QStringLiteral("Order");
const QString kEventDropKind = QStringLiteral("is");

} // namespace

void frmEvent::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                           Qt::KeyboardModifiers, double x, double y)
{
    tlstEvent_DragDrop(droppedFromList(), drag().finditem(x, y));
}

void frmEvent::tlstEvent_DragDrop(GridView* sourceView, int dropRow)
{
    const Grid& events = m_tlstevents->grid();
    if (events.currentRow() < 0) {
        Dialogs::inform(QStringLiteral("No event selected"),
                        QStringLiteral("You have not selected an event. Please create or select "
                                       "an event first."),
                        Dialogs::Icon::Critical);
        return;
    }
    if (!sourceView || sourceView == list())
        return;
    Grid& source = sourceView->grid();
    bool members = false;
    bool families = false;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const QString kind = source.text(source.selectedRow(i), kEventDropKind);
        members = members || kind == kStudentRowKind;
        families = families || kind == QLatin1String("StockFamily");
    }
    const QString eventKey = DataLinks::tlistkey(events, QStringLiteral("k"));
    const QDate eventDay = Grading::eventDay(eventKey);
    if (members)
        enterMembers(source, eventKey, eventDay);
    else if (!chargeEntries(source, dropRow, families, eventDay))
        return; // the selection stays, to drop again once the fault is mended
    AfterSave::refresh(lcGrading(),
                       {.title = members ? QStringLiteral("Students Entered")
                                         : QStringLiteral("Grading Fee Charged"),
                        .saved = members
                                     ? QStringLiteral("The students dropped were entered and saved")
                                     : QStringLiteral("The grading fees were saved"),
                        .unread = QStringLiteral("the members in the open windows"),
                        .then = QStringLiteral("Choose the event again to see its entrants.")},
                       [] { Members::studentUpdater().doUpdatesOrRaise(); });
    source.clearSelection();
}

void frmEvent::enterMembers(Grid& source, const QString& eventKey, const QDate& eventDay)
{
    // The venue chosen when exactly one is selected; none otherwise.
    const Grid& venues = m_tlstvenues->grid();
    const QVariant location =
        venues.selectedCount() == 1
            ? QVariant(venues.text(venues.selectedRow(0), QStringLiteral("k")))
            : QVariant();
    const Grid& entrants = grid();
    QList<Grading::DroppedMember> dropped;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        if (source.text(row, kEventDropKind) != kStudentRowKind)
            continue;
        Grading::DroppedMember member{menus::rowMemberKey(source, row), {}};
        for (int mine = 0; mine < entrants.rowCount() && member.entry.key.isEmpty(); ++mine) {
            if (entrants.text(mine, kEventDropKind) == kStudentRowKind &&
                entrants.text(mine, QStringLiteral("memberk")) == member.memberKey)
                member.entry = entryAt(mine);
        }
        dropped.append(member);
    }
    try {
        Grading::enterMembers(eventKey, ComboItems::currentKey(m_cmbArt), location, eventDay,
                              dropped);
    } catch (const talvora::Error&) {
        // An entry gone elsewhere refuses the drop: the grid shows what is stored.
        reloadShowingStored();
        throw;
    }
    cStudentUpdater& updater = Members::studentUpdater();
    for (const Grading::DroppedMember& member : dropped)
        updater.add(member.memberKey, true, true, QString());
    // A list left short by a failed reading is never shown as if it were whole.
    if (!AfterSave::refresh(lcGrading(),
                            {.title = QStringLiteral("Students Entered"),
                             .saved = QStringLiteral("The students dropped were entered and saved"),
                             .unread = QStringLiteral("the list of entrants"),
                             .then = QStringLiteral("Choose the event again to see its entrants.")},
                            [this] { reloadevent(); }))
        reloadShowingStored();
}

bool frmEvent::chargeEntries(Grid& source, int dropRow, bool families, const QDate& eventDay)
{
    Grid& entrants = grid();
    // The row dropped on stands alone unless it is one of a selection.
    QList<int> targets;
    if (families || entrants.selectedCount() == 0 ||
        (dropRow >= 0 && !entrants.isRowSelected(dropRow)))
        targets << dropRow;
    else
        for (int i = 0; i < entrants.selectedCount(); ++i)
            targets << entrants.selectedRow(i);

    // What each entrant gets: the dragged order lines tied to the entry when an order line was
    // the last row chosen, else a bill of the dragged items.
    const int lastChosen =
        source.selectedCount() > 0 ? source.selectedRow(source.selectedCount() - 1) : -1;
    const bool tying = lastChosen >= 0 && source.text(lastChosen, kEventDropKind) == kOrderRowKind;
    QStringList orderLines;
    QList<Grading::ChargeLine> lines;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        const QString kind = source.text(row, kEventDropKind);
        if (kind == kOrderRowKind)
            orderLines << source.text(row, QStringLiteral("k"));
        if (kind != QLatin1String("StockItem"))
            continue;
        const QVariant incTax = source.value(row, QStringLiteral("inctax"));
        lines.append(
            {source.text(row, QStringLiteral("id")),
             incTax.isNull() || !incTax.isValid() ? std::nullopt : std::optional(incTax.toBool()),
             Db::Currency::tryFromVariant(source.value(row, QStringLiteral("price")))
                 .value_or(Db::Currency()),
             source.value(row, QStringLiteral("isstock")).toBool()});
    }

    cStudentUpdater& updater = Members::studentUpdater();
    QSet<QString> charged;
    for (const int target : targets) {
        const QString kind = target < 0 ? QString() : entrants.text(target, kEventDropKind);
        const int member = kind == kStudentRowKind ? target
                           : kind == kOrderRowKind ? entrants.parentRow(target)
                                                   : -1;
        if (member < 0)
            continue;
        const QString memberKey = entrants.text(member, QStringLiteral("memberk"));
        const QString entry = entrants.text(member, QStringLiteral("k"));
        if (families) {
            Routines::openpayment(memberKey, nullptr, member, &source, entry);
            continue;
        }
        // A member row and its own fee rows chosen together charge the member once.
        if (charged.contains(entry))
            continue;
        charged.insert(entry);
        if (tying) {
            Grading::tieOrderLines(entry, orderLines);
        } else {
            std::function<void()> readAccounts;
            try {
                readAccounts = Grading::chargeEntry(memberKey, entry, eventDay, lines);
            } catch (const talvora::Error& e) {
                Dialogs::inform(QStringLiteral("Critical Error"), e.message(),
                                Dialogs::Icon::Critical);
                updater.doUpdates();
                return false;
            }
            AfterSave::refresh(lcGrading(),
                               {.title = QStringLiteral("Grading Fee Charged"),
                                .saved = QStringLiteral("The grading fee was saved"),
                                .unread = QStringLiteral("the accounts it was charged to"),
                                .then = QStringLiteral("Open the accounts again to see it.")},
                               readAccounts);
        }
        updater.add(memberKey, true, true, QString());
    }
    return true;
}

void frmEvent::removeEntries()
{
    Grid& entrants = grid();
    if (entrants.selectedCount() == 0)
        return;
    if (Dialogs::ask({QStringLiteral("Confirm Removal"),
                      QStringLiteral("Are you sure you want to remove the selected student(s) "
                                     "from this event?"),
                      Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel}) != Dialogs::Ok)
        return;
    QList<Grading::Entry> entries;
    for (int i = 0; i < entrants.selectedCount(); ++i) {
        // A selected fee row names no entry and changes nothing.
        const int row = entrants.selectedRow(i);
        if (entrants.parentRow(row) >= 0 || entrants.text(row, kEventDropKind) != kStudentRowKind)
            continue;
        entries << entryAt(row);
    }
    try {
        Grading::removeEntries(entries);
    } catch (const talvora::Error&) {
        reloadShowingStored();
        throw;
    }
    const bool read = AfterSave::refresh(
        lcGrading(),
        {.title = QStringLiteral("Students Removed"),
         .saved = QStringLiteral("The removal of the selected students from this event was saved"),
         .unread = QStringLiteral("the list of entrants"),
         .then = QStringLiteral("Choose the event again to see its entrants.")},
        [this] { reloadevent(); });
    if (!read) {
        // The removal is stored: its rows go, whatever else the grid could not read. They are
        // found by entry, as the failed read may have left other rows in other places.
        for (int i = entrants.topRowCount() - 1; i >= 0; --i) {
            const int row = entrants.topRow(i);
            const QString key = entrants.text(row, QStringLiteral("k"));
            if (std::any_of(entries.cbegin(), entries.cend(),
                            [&](const Grading::Entry& entry) { return entry.key == key; }))
                entrants.removeRow(row);
        }
    }
}
