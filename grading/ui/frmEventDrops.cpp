// Members dropped on the grading events window's member grid are entered in the chosen event,
// or, when already entered, given the venue chosen in the venue list.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "grading/ui/frmEvent.h"
#include "lists/DataLinksGrid.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusRows.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>

namespace {

const QString kStudent = QStringLiteral("Student");

} // namespace

void frmEvent::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                           Qt::KeyboardModifiers, double, double)
{
    tlstEvent_DragDrop(droppedFromList());
}

void frmEvent::tlstEvent_DragDrop(GridView* sourceView)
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
    for (int i = 0; i < source.selectedCount(); ++i)
        members = members || source.text(source.selectedRow(i), QStringLiteral("is")) == kStudent;
    if (!members)
        return; // fees, stock and orders are not taken here yet

    // The venue chosen when exactly one is selected; none otherwise.
    const Grid& venues = m_tlstvenues->grid();
    const QVariant location =
        venues.selectedCount() == 1
            ? QVariant(venues.text(venues.selectedRow(0), QStringLiteral("k")))
            : QVariant();
    const QString eventKey = DataLinks::tlistkey(events, QStringLiteral("k"));
    const QString art = ComboItems::currentKey(m_cmbArt);
    Db::Connection& conn = DBCalls::gConn();
    const auto when = conn.openRecordset(
        QStringLiteral("select [date and time] from [grading calendar] where k=?"), {eventKey});
    const QVariant eventDay =
        when->eof() ? QVariant()
                    : QVariant(when->dateValue(QStringLiteral("date and time")).date());

    cStudentUpdater& updater = Members::studentUpdater();
    Grid& entrants = grid();
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        if (source.text(row, QStringLiteral("is")) != kStudent)
            continue;
        const QString member = menus::rowMemberKey(source, row);
        QString entry;
        for (int mine = 0; mine < entrants.rowCount() && entry.isEmpty(); ++mine) {
            if (entrants.text(mine, QStringLiteral("is")) == kStudent &&
                entrants.text(mine, QStringLiteral("memberk")) == member)
                entry = entrants.text(mine, QStringLiteral("k"));
        }
        if (!entry.isEmpty())
            conn.execute(QStringLiteral("update gradings set [dojang applied]=? where k=? and "
                                        "deleted is null"),
                         {location, entry});
        else
            DBCalls::insertkeyed(QStringLiteral("insert into gradings (db, artk, [membership "
                                                "number], grading, [dojang applied], [when]) "
                                                "values (?, ?, ?, ?, ?, ?)"),
                                 {DBCalls::gDB(), art, member, eventKey, location, eventDay},
                                 QStringLiteral("gradings"), true);
        updater.add(member, true, true, QString());
    }
    updater.doUpdates();
    source.clearSelection();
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
    Db::Connection& conn = DBCalls::gConn();
    {
        // A selected fee row names no entry and changes nothing.
        Db::Transaction tx(conn);
        for (int i = 0; i < entrants.selectedCount(); ++i)
            conn.execute(QStringLiteral("update gradings set deleted=now() where k=?"),
                         {entrants.text(entrants.selectedRow(i), QStringLiteral("k"))});
        tx.commit();
    }
    reloadevent();
}
