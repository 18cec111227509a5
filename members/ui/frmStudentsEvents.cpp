// The member browser's grid events, menus, drops and what other windows ask of it.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/OrderRows.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeColours.h"
#include "lists/ui/cDrag.h"
#include "members/MemberMoves.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusRows.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <optional>

namespace {

const QString kEventRowKind = QStringLiteral("is");
const QString kEventRowKey = QStringLiteral("k");

} // namespace

// --- Menus -----------------------------------------------------------------------------------

void frmStudents::enablestudentitems(PopupMenu& menu)
{
    menus::enableStudentItems(menu, grid().selectedCount());
}

// --- Pointer and keys ------------------------------------------------------------------------

void frmStudents::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y)
{
    if (buttons != Qt::RightButton)
        return;
    // Built at each showing, so its commands follow the windows registered meanwhile.
    menus::setupStudentMenu(m_pop, this, this);
    enablestudentitems(m_pop);
    const int index =
        PopupMenuView::show(m_pop, list(), QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    if (index != 0)
        menus::doStudentMenu(index, m_pop, &grid(), selectedart(), selecteddojang());
}

void frmStudents::listDoubleClicked(int row)
{
    // Opening a window that fails leaves the list as it was, without a message.
    EventGuard::runLogged(lcMembers(), QStringLiteral("opening from a double-click"), [&] {
        if (row < 0)
            return;
        const QString kind = grid().text(row, kEventRowKind);
        if (kind == QLatin1String("Student")) {
            Routines::openstudent(grid().text(row, kEventRowKey), selectedart());
        } else if (kind == QLatin1String("Order")) {
            const int member = grid().parentRow(row);
            if (member >= 0)
                Routines::openpayment(grid().text(member, kEventRowKey), &grid(), -1, nullptr,
                                      QString());
        }
    });
}

// --- Orders under a member -----------------------------------------------------------------------

void frmStudents::listExpanded(int row)
{
    if (row < 0 || grid().childState(row) != Grid::ChildrenToLoad)
        return;
    // A refill re-expanding rows keeps the list frozen until it ends.
    std::optional<GridRedrawOff> redrawOff;
    if (grid().redraw())
        redrawOff.emplace(grid());
    OrderRows::orderlist_init(grid(), grid().childLevel(row), false, defaults());
    OrderRows::orderlist_fillnode(grid(), row, false, 0, 0, QString(), QString());
}

void frmStudents::expandchild(int row)
{
    std::optional<GridRedrawOff> redrawOff;
    if (grid().redraw())
        redrawOff.emplace(grid());
    listExpanded(row);
    grid().setExpanded(row, true);
}

// --- The Active box ----------------------------------------------------------------------------

void frmStudents::listCellEdited(int row, int column)
{
    if (row < 0 || grid().levelOfRow(row).column(column).key() != QLatin1String("active"))
        return;
    const QString key = grid().text(row, kEventRowKey);
    if (key.isEmpty())
        return;
    GridCell box = grid().cell(row, QStringLiteral("active"));
    const bool active = box.check() == Qt::Checked;
    // The box shows what is stored until the broadcast writes the row again, so the refresh
    // counts the member out as counted in, and a failed write leaves the box as it was.
    box.setCheck(active ? Qt::Unchecked : Qt::Checked);
    Members::setActive(DBCalls::gConn(), Members::listedMember(grid(), row, key), active);
    Members::studentUpdater().add(key, false, true, QString());
}

// --- Drops ---------------------------------------------------------------------------------------

void frmStudents::listDropped(const QMimeData* data, Qt::DropAction effect,
                              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                              double y)
{
    GridView* sourceView = droppedFromList();
    const QString location = selecteddojang();
    if (!sourceView || location.isEmpty())
        return;
    Grid& source = sourceView->grid();
    const int target = drag().finditem(x, y);

    QList<Members::ListedMember> moving;
    bool stockSeen = false;
    int stockTarget = -1;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        const QString kind = source.text(row, kEventRowKind);
        if (kind == QLatin1String("Student")) {
            const QString member = menus::rowMemberKey(source, row);
            if (!member.isEmpty())
                moving << Members::listedMember(source, row, member);
        } else if ((kind == QLatin1String("StockItem") || kind == QLatin1String("StockFamily")) &&
                   !stockSeen) {
            // The payment window takes every selected stock row of the source itself.
            stockSeen = true;
            if (target < 0)
                continue;
            const QString targetKind = grid().text(target, kEventRowKind);
            if (targetKind == QLatin1String("Student"))
                stockTarget = target;
            else if (targetKind == QLatin1String("Order"))
                stockTarget = grid().parentRow(target);
        }
    }

    if (!moving.isEmpty()) {
        Members::moveToLocation(DBCalls::gConn(), moving, location, cmbdojang()->currentText());
        for (const Members::ListedMember& member : moving)
            Members::studentUpdater().add(member.key, true, true, QString());
    }
    if (stockTarget >= 0)
        Routines::openpayment(grid().text(stockTarget, kEventRowKey), nullptr, stockTarget, &source,
                              QString());
    source.clearSelection();
    Members::studentUpdater().doUpdates();
}

// --- What other windows ask ----------------------------------------------------------------

void frmStudents::updateart()
{
    DataLinks::fillartcombo(cmbArt());
    repopulate();
}

void frmStudents::updateart(const QString&, const QString&)
{
    updateart();
}

void frmStudents::update_my_rating(const QString& memberKey, const QString& artKey,
                                   const QString& ratingText, qint32 colour)
{
    if (artKey.compare(selectedart(), Qt::CaseInsensitive) != 0)
        return;
    Grid& g = grid();
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
        if (g.text(row, kEventRowKey) != memberKey)
            continue;
        // A member with no grade in the art shows no rating in it.
        const QVariant grade = g.value(row, QStringLiteral("grade"));
        if (grade.isNull() || grade.toString() == QLatin1String("-1"))
            return;
        g.setValue(row, QStringLiteral("rating"), ratingText);
        g.cell(row, QStringLiteral("rating")).style().textColour =
            ListCode::colourFromNumber(colour);
        return;
    }
}

void frmStudents::updategrades(const QStringList& memberKeys)
{
    const QString location = m_searchMode ? QString() : selecteddojang();
    fillFrom(*ListCode::openMembers(DBCalls::gConn(), memberKeys, location), true, &memberKeys);
    // A member's first or longer belt ("White Belt" on a new school) widens its column as a fill
    // would, within the list; only here, not at every slice of a reload.
    ListCode::fitcolumns(*list(), defaults(), {ListCode::MemberColumn::kGrade}, 0,
                         ListCode::FitRoom::WithinList);
}

QString frmStudents::makesqlparam(const QString& name, const QString& field) const
{
    return Members::listParam(grid(), name, field, selectedart(), selecteddojang());
}
