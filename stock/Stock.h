// The cells every stock item row carries, wherever it is shown (the stock library, a supplier's
// items, a purchase order's lines), so that drags, menus, sorting and the bill and order
// windows read any such row the same way; and the small item look-ups those lists need.
#pragma once

#include "platform/db/Currency.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class Grid;
namespace Billing {
class cTax;
}
namespace Db {
class Recordset;
}

namespace Stock {

// One item type's fields as a folder or size query gives them; the variants may be Null.
struct ItemFields
{
    QString k = {};
    QVariant name = {};
    QVariant sizek = {};
    QVariant size = {};
    QVariant listorder = {};
    Db::Currency defaultBuy = {};
    Db::Currency defaultSell = {};
    QVariant taxgroup = {};
    bool inctax = false;
    QVariant avail = {};
    QVariant backorder = {};
    QString extk = {};         // the supplier's catalogue row; "" outside supplier lists
    QString supplierCode = {}; // "" outside supplier lists
    bool isstock = false;
};

// The fields of a group row that stands for a single item ("fk", "item", "fsizek", "fsize",
// "fsizeorder", "fbuy", "fsell", "sumofavail", "sumofbackorder"); each folder query adds its own
// tax, stock and supplier columns.
ItemFields groupedItem(const Db::Recordset& group);

// What the rows of one rebuild share, read once instead of once a row: each tax group's rates
// and the suppliers of every item. Without it every row reads its own.
class RowLookups
{
public:
    // Reads the suppliers of all items now; tax groups are read on first use.
    static RowLookups load();

    std::shared_ptr<const Billing::cTax> tax(const QString& taxgroup);
    QString suppliers(const QString& itemKey) const; // as getitemsuppliers gives it

private:
    QHash<QString, std::shared_ptr<const Billing::cTax>> m_taxes;
    QHash<QString, QString> m_suppliers;
};

// Writes the cells of a stock item row ("is" = "StockItem"): keys, name and size, the sort text,
// prices with and without tax (the tax object in "taxes"), stock on hand and waiting member
// orders for stock items, the supplier values and the suppliers that list the item. In a grid
// of more than five columns, waiting orders show bold in column 5, and red when the row is a
// size.
void setitemrow(Grid& list, int row, const ItemFields& item, RowLookups* lookups = nullptr);

// The window's one-family cache of size records, kept between the grid's child requests.
struct SizeCache
{
    SizeCache();
    ~SizeCache();
    void clear(); // the next request reads again

    QString key; // folder id "." family name of the records held
    std::unique_ptr<Db::Recordset> sizes;
};

// Which catalogue a family's sizes come from: the stock library's, or one supplier's.
struct SizeSource
{
    bool library = true;
    QString supplierKey; // for a supplier's list
};

// Fills child row `row`, the size at `childIndex` under its family row (whose "id" cell holds
// the folder id and "name" the family name). A failure opening the query raises; a size that
// cannot be read leaves the row as it was.
void fillsizerow(Grid& list, SizeCache& cache, int row, int childIndex, const SizeSource& source);

// The picture stored in the record's field, decoded in memory, into the row's name cell
// (column 1); nothing when it is Null or no picture.
void loadstockicon(Grid& list, int row, const Db::Recordset& records, const QString& field);

// A cell as money: a Currency or a number, a typed text read as every money box reads it; 0 for
// anything else (a typed text that is no amount).
Db::Currency cellmoney(const QVariant& value);

// An item type's unit cost; 0 when the item is missing or has none.
Db::Currency getdefaultbuy(const QString& itemKey);

// "|" followed by each live supplier of the item and "|": "|" when nobody lists it.
QString getitemsuppliers(const QString& itemKey);

// For a purchase-order line row: whether the supplier lists its item ("id"). When it does the
// row turns black without a picture and, with setCost, takes the supplier's cost, code and
// catalogue key and a new total; when not its "code" is cleared.
bool setsuppliercost(const QString& supplierKey, Grid& list, int row, bool setCost);

} // namespace Stock
