// The grading events window's member grid gestures: a member's record opened by double-click,
// header sorting, column widths kept (a requirement's with the requirement), the member menu,
// and the answers the window gives a report's parameters.
#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesOpeners.h"
#include "grading/EventEntries.h"
#include "grading/ui/frmEvent.h"
#include "lists/DataLinksGrid.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cWindowDefaults.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QComboBox>
#include <utility>

namespace {

// Columns from here on are the event's requirements.
constexpr int kFirstRequirementColumn = 7;
// The member level's columns that sort on a header click: up to Promoted.
constexpr int kLastSortingColumn = 5;

} // namespace

// --- Opening, sorting and widths ---------------------------------------------------------------

void frmEvent::listDoubleClicked(int row)
{
    Grid& members = grid();
    if (row < 0 || members.parentRow(row) >= 0)
        return;
    const QString member = members.text(row, QStringLiteral("memberk"));
    if (!member.isEmpty())
        Routines::openstudent(member, ComboItems::currentKey(m_cmbArt));
}

void frmEvent::listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind)
{
    // The click that ends a requirement's resize sorts nothing, and Venue and the requirements
    // never sort; the frame still takes every click, as the one that ends its own resizes.
    const bool endsResize = std::exchange(m_requirementResized, false);
    if (endsResize || (level.number() == 0 && column > kLastSortingColumn))
        kind = GridHeaderClick::Right;
    MainListFrame::listHeaderClicked(level, column, kind);
}

void frmEvent::storeColumnWidth(GridLevel& level, int column, int widthPixels)
{
    if (level.number() >= 1 || column < kFirstRequirementColumn) {
        MainListFrame::storeColumnWidth(level, column, widthPixels);
        return;
    }
    // A requirement's width is the requirement's, for every user and every later load.
    const GridLevel& columns = grid().topLevel().columnsOwner();
    if (column >= columns.columnCount())
        return;
    Grading::setRequirementWidth(columns.column(column).key(), Twips::fromPixels(widthPixels));
    m_requirementResized = true;
}

// --- The member menu ---------------------------------------------------------------------------

void frmEvent::enablestudentitems(PopupMenu& menu)
{
    const int selected = grid().selectedCount();
    menus::enableStudentItems(menu, selected);
    const int cancel = menu.indexOfKey(QStringLiteral("cancelpromotion"));
    if (cancel != 0)
        menu.setEnabled(cancel, selected >= 1);
}

void frmEvent::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y)
{
    if (!(buttons & Qt::RightButton))
        return;
    if (showTickMenu(x, y))
        return;
    menus::setupStudentMenu(m_pop, this, this);
    enablestudentitems(m_pop);
    const int chosen = PopupMenuView::show(m_pop, list()->viewport(),
                                           QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    const Grid& venues = m_tlstvenues->grid();
    menus::doStudentMenu(chosen, m_pop, &grid(), ComboItems::currentKey(m_cmbArt),
                         venues.currentRow() >= 0
                             ? venues.text(venues.currentRow(), QStringLiteral("k"))
                             : QString());
}

// --- Report parameters -------------------------------------------------------------------------

QString frmEvent::makesqlparam(const QString& kind, const QString& field) const
{
    const QString eventKey = DataLinks::tlistkey(m_tlstevents->grid(), QStringLiteral("k"));
    if (kind == QLatin1String("Student")) {
        QStringList keys;
        const Grid& members = grid();
        for (int i = 0; i < members.selectedCount(); ++i) {
            const int row = members.selectedRow(i);
            if (members.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                keys << members.text(row, QStringLiteral("memberk"));
        }
        return ReportParams::in(field, keys);
    }
    if (kind == QLatin1String("Selected_Year") || kind == QLatin1String("Selected_Month") ||
        kind == QLatin1String("Selected_Day")) {
        const QDate day = Grading::eventDay(eventKey);
        if (!day.isValid())
            return ReportParams::none();
        return ReportParams::datePart(kind, field, day);
    }
    if (kind == QLatin1String("Art"))
        return ReportParams::equals(field, ComboItems::currentKey(m_cmbArt));
    if (kind == QLatin1String("Event"))
        return ReportParams::equals(field, eventKey);
    return ReportParams::all();
}
