// The transaction window's bill list as staff work on it: typed prices and Pay amounts, the
// supply tick, the keys that take lines out, the context menu with supply, remove and
// cancel or return, and the hover text. Nothing here writes to the database: the lines carry
// their marks until the transaction is saved.
#include "billing/ui/BillCells.h"
#include "billing/ui/frmPayment.h"
#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cToolTip.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <functional>

using namespace BillCells;
using Db::Currency;

namespace {

// The Price and Pay cells of a bill line, read as money.
TypedCells::Column billMoneyCells(const QString& key)
{
    return {key, key.compare(kPay, Qt::CaseInsensitive) == 0 ? QStringLiteral("Pay")
                                                             : QStringLiteral("Price")};
}

const QString kReturn = QStringLiteral("Return");
const QString kCancel = QStringLiteral("Cancel");

// Positions of the context menu's entries.
constexpr int kSupplyEntry = 1;
constexpr int kRemoveEntry = 3;
constexpr int kCancelEntry = 4;
// The mark a line keeps once cancelled or returned.
constexpr int kCancelledMark = 1;

// Keys pressed on the list itself, not inside a cell editor.
class KeyWatch : public QObject
{
public:
    KeyWatch(QObject* parent, std::function<void(int)> pressed)
        : QObject(parent), m_pressed(std::move(pressed))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_pressed(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_pressed;
};

QString columnKey(Grid& grid, int row, int column)
{
    return grid.columnLevelOfRow(row).column(column).key();
}

} // namespace

void frmPayment::wireBillEditing()
{
    m_billMenu = new PopupMenu(this);
    buildpopup();
    m_billTip = new cToolTip(this);
    m_billTip->setup(this);
    m_billDrag = new cDrag(this);
    m_billDrag->tlist(m_tlstBills);

    GridView* list = m_tlstBills;
    connect(list, &GridView::editStarting, this, [this](int row, int column, bool*) {
        EventGuard::run([&] { tlstBills_BeforeEdit(row, column); });
    });
    connect(&bills(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &frmPayment::tlstBills_AfterEdit));
    TypedCells::watchEditors(*list, {billMoneyCells(kPrice), billMoneyCells(kPay)});
    connect(list, &GridView::editorKeyPressed, this,
            [this](int) { EventGuard::run([&] { recalc(); }); });
    list->installEventFilter(
        new KeyWatch(this, [this](int key) { EventGuard::run([&] { tlstBills_KeyDown(key); }); }));
    connect(list, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run([&] { tlstBills_MouseDown(buttons, modifiers, x, y); });
            });
    connect(list, &GridView::mouseUp, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                m_billDrag->MouseUp(buttons, modifiers, float(x), float(y));
            });
    connect(list, &GridView::mouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) {
                m_billTip->mouseover(*m_tlstBills, x, y, kKey);
            });
    connect(list, &GridView::dragOver, this,
            [this](const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, double x, double y, GridView::DragPhase state) {
                EventGuard::run([&] {
                    m_billDrag->OLEDragOver(data, effect, buttons, modifiers, x, y, state, false);
                });
            });
    connect(list, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstBills_DragDrop(); }); });
}

// --- Editing a line ----------------------------------------------------------------------------

void frmPayment::tlstBills_BeforeEdit(int row, int column)
{
    Grid& grid = bills();
    m_editRowId = 0;
    if (row < 0)
        return;
    const QString key = columnKey(grid, row, column);
    m_editRowId = grid.rowId(row);
    m_editColumn = column;
    m_editBefore = grid.value(row, key);
    if (key.compare(kDetail, Qt::CaseInsensitive) == 0)
        return;
    // While Pay is being typed the totals keep their hands off the line.
    grid.setValue(row, kLocked, key.compare(kPay, Qt::CaseInsensitive) == 0);
}

void frmPayment::tlstBills_AfterEdit(int row, int column)
{
    Grid& grid = bills();
    if (row < 0)
        return;
    const QString key = columnKey(grid, row, column).toLower();
    if (key == kDetail)
        return;
    const bool wasEditing = m_editRowId == grid.rowId(row) && m_editColumn == column;
    const QVariant before = wasEditing ? m_editBefore : QVariant();
    m_editRowId = 0;

    // A tick box holds its tick as the cell's check.
    const QString text = key == kSupplied
                             ? QString::number(int(grid.cell(row, column).check() == Qt::Checked))
                             : grid.text(row, key);
    const bool nonBlank = !text.trimmed().isEmpty();

    if (key == kPrice || key == kPay) {
        const std::optional<Currency> typed = TypedNumbers::amount(text);
        if (!typed) {
            // Text that is no amount changes nothing: the line keeps what it had, and the user
            // is told which cell was refused.
            TypedCells::sayRefused(grid, row, billMoneyCells(key));
            if (wasEditing)
                grid.setValue(row, key, before);
            else
                grid.clearValue(row, key);
            recalc();
            return;
        }
        Currency price = key == kPrice ? *typed : money(grid, row, kPrice);
        const Currency paid = money(grid, row, kPaid);
        Currency pay = key == kPay ? *typed : money(grid, row, kPay);
        Currency owing;
        Billing::clamppay(price, paid, owing, pay);
        grid.setValue(row, kPrice, QVariant::fromValue(price));
        grid.setValue(row, kPay, QVariant::fromValue(pay));
        // A saved line gets its new price when the transaction is saved.
        if (key == kPrice && !grid.text(row, kKey).isEmpty())
            grid.setValue(row, kReprice, true);
    }

    grid.setValue(row, kLocked, key == kPay && nonBlank);
    grid.cell(row, column).style().bold = nonBlank;
    recalc();
}

void frmPayment::tlstBills_KeyDown(int key)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        remove_selected_items();
        recalc();
    }
}

void frmPayment::tlstBills_DragDrop()
{
    // Rows come from another list of the program; the list's own rows stay where they are.
    auto* source = qobject_cast<GridView*>(DragSource::current());
    if (!source || source == m_tlstBills)
        return;
    MY_tlstBills_DragDrop(source);
}

// --- The context menu ------------------------------------------------------------------------

void frmPayment::buildpopup()
{
    menus::startMenu(*m_billMenu, this);
    menus::addItem(*m_billMenu, QStringLiteral("Supply Item(s)"), 0, QStringLiteral("givestock"),
                   QStringLiteral("supply"));
    menus::addItem(*m_billMenu, QStringLiteral("-"), 0, QString(), QString());
    menus::addItem(*m_billMenu, QStringLiteral("Remove Item(s) From Window\tDEL"), 0, QString(),
                   QStringLiteral("remove"));
    menus::addItem(*m_billMenu, QStringLiteral("Return/Cancel Order(s)"), 0,
                   QStringLiteral("delete"), QStringLiteral("cancel"));
    m_billMenu->store(QStringLiteral("PaymentsMenu"));
}

void frmPayment::tlstBills_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                     double x, double y)
{
    m_billDrag->MouseDown(buttons, modifiers, float(x), float(y));
    if (buttons != Qt::RightButton)
        return;
    const int selected = bills().selectedCount();
    const bool one = selected == 1;
    for (const int entry : {kSupplyEntry, kRemoveEntry, kCancelEntry})
        m_billMenu->setEnabled(entry, selected >= 1);
    m_billMenu->setCaption(kSupplyEntry,
                           one ? QStringLiteral("Supply Item") : QStringLiteral("Supply Items"));
    m_billMenu->setCaption(kRemoveEntry, one ? QStringLiteral("Remove Item From Window")
                                             : QStringLiteral("Remove Items From Window"));
    m_billMenu->setCaption(kCancelEntry, one ? QStringLiteral("Cancel/Return Order")
                                             : QStringLiteral("Cancel/Return Orders"));
    popupcommand(PopupMenuView::show(*m_billMenu, m_tlstBills->viewport(),
                                     QPoint(Twips::toPixels(x), Twips::toPixels(y))));
}

void frmPayment::popupcommand(int index)
{
    switch (index) {
    case kSupplyEntry:
        supply_selected_items();
        break;
    case kRemoveEntry:
        remove_selected_items();
        break;
    case kCancelEntry:
        cancel_selected_items();
        break;
    default:
        break;
    }
}

// --- Commands on the selected lines ------------------------------------------------------------

void frmPayment::supply_selected_items()
{
    Grid& grid = bills();
    {
        GridRedrawOff redrawOff(grid);
        for (int i = grid.selectedCount() - 1; i >= 0; --i) {
            const int row = grid.selectedRow(i);
            if (supplyTick(row) == false)
                grid.cell(row, kSupplied).setCheck(Qt::Checked);
        }
    }
    recalc();
}

void frmPayment::remove_selected_items()
{
    Grid& grid = bills();
    {
        GridRedrawOff redrawOff(grid);
        for (int i = grid.selectedCount() - 1; i >= 0; --i)
            grid.removeRow(grid.selectedRow(i));
    }
    recalc();
}

void frmPayment::cancel_selected_items()
{
    Grid& grid = bills();
    {
        GridRedrawOff redrawOff(grid);
        for (int i = grid.selectedCount() - 1; i >= 0; --i) {
            const int row = grid.selectedRow(i);
            if (grid.filterValue(row) == kCancelledMark)
                continue;
            grid.setFilterValue(row, kCancelledMark);
            if (grid.text(row, kKey).isEmpty()) {
                // Made in this window and never saved: there is nothing to cancel.
                grid.removeRow(row);
                continue;
            }
            // What was paid on the line before comes back.
            const Currency refund = money(grid, row, kPrice) - money(grid, row, kOwing);
            grid.setValue(row, kPay, QVariant::fromValue(-refund));
            // Goods left the shop with a supply date, or with a box ticked to hand them over
            // now; an unticked box is goods still on the shelf, whatever was clicked.
            const std::optional<bool> tick = supplyTick(row);
            const QVariant date = grid.value(row, kSupplied);
            const bool handedOver =
                tick ? *tick
                     : date.typeId() == QMetaType::QDate || date.typeId() == QMetaType::QDateTime;
            const bool goodsOut = grid.value(row, kPhysical).toBool() && handedOver;
            GridCell supplied = grid.cell(row, kSupplied);
            GridStyle& look = supplied.style();
            look.edit.kind = GridEditSettings::Text;
            look.edit.start = GridEditSettings::Never;
            look.format = QString();
            if (goodsOut) {
                supplied.setValue(kReturn);
                look.picture = IconTheme::icon(QStringLiteral("return"));
                look.pictureAlignment = Qt::AlignRight | Qt::AlignVCenter;
            } else {
                supplied.setValue(kCancel);
                look.picture = IconTheme::icon(QStringLiteral("delete"));
            }
            grid.cell(row, kPrice).style().edit.start = GridEditSettings::Never;
            grid.cell(row, kPay).style().edit.start = GridEditSettings::Never;
        }
    }
    recalc();
}
