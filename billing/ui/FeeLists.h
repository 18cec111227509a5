// What the lists of the fees window share: money columns edited in place, typed money, the
// fee rows dragged from the item library, open edits completed before the window goes, and the
// word to the member windows that the packages changed.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>

class Grid;
class GridColumn;
class GridLevel;
class GridView;
class cDrag;
class QModelIndex;
class QPushButton;
class QWidget;

namespace Db {
class Recordset;
}

namespace FeeLists {

// A tab's button and the layout of its buttons in a row above its list.
QPushButton* addButton(QWidget* panel, const char* name, const QString& caption,
                       const QString& tip = {});
GridView* addList(QWidget* panel, const char* name, const QString& tip,
                  std::initializer_list<QPushButton*> buttons);

// The list takes rows dragged from other lists (never its own: it is no drag source) and
// hands the drop point to `dropped`; what it types in place goes to `edited`. Returns the
// list's drag object.
cDrag* takeDropsAndEdits(GridView& list, QWidget* panel,
                         std::function<void(double x, double y)> dropped,
                         std::function<void(int row, int column)> edited);

// The house style and one bold column as wide as the list, holding the row text under `key`;
// the column follows the list's width from then on.
GridColumn& setNameColumn(GridView& list, const QString& key);
// That column as wide as the list now.
void fitNameColumn(GridView& list);

// Shows the column's cells as money and lets them be edited in place as text.
void setMoneyColumn(GridLevel& level, int column);
// Typed money: no value for blank text, else the amount. Text that is no amount raises an
// error naming the cell (TypedNumbers::cellPlace), so nothing is stored from it.
std::optional<Db::Currency> typedMoney(const QString& text, const QString& place);
// A money value as a list cell holds it; an empty cell for none.
QVariant moneyCell(const std::optional<Db::Currency>& amount);

// The money column of the recordset's row as a list cell holds it.
QVariant moneyCellOf(const Db::Recordset& row, const QString& column);

// The list a drag in progress comes from; null when none, or when it is no list.
GridView* dragSourceList();

// A row of the item library: a fee is an item ("StockItem") that is no stock.
bool isFeeRow(const Grid& list, int row);
struct DraggedFee
{
    QString key;
    QString name;
    Db::Currency price; // 0 when the cell holds no number
};
DraggedFee draggedFee(const Grid& list, int row);

// The editor open on a cell of the list, if any, and the cell it edits.
QWidget* openEditor(const GridView& list);
QModelIndex editedCell(const GridView& list, const QWidget* editor);
// Ends an in-place edit open in the list, storing what was typed, so that its end-of-edit
// handling runs now.
void completeEdit(GridView& list);
// Ends it without storing.
void leaveEdit(GridView& list, QWidget* editor);

// Every open window that lists the packages refills them.
void sendRefillfees();

} // namespace FeeLists
