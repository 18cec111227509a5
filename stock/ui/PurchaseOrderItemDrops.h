// Stock items coming onto the lines of a purchase order: dropped from the item library, handed
// over with a new order, or scanned. A line takes the supplier's cost, else the item's own cost
// marked as not listed; an item a list holds already is not added again.
#pragma once

#include <QObject>
#include <QString>

class Grid;
namespace Stock {
struct PoItem;
}

class PoItemDrops : public QObject
{
    Q_OBJECT

public:
    // The order grid and the receive list of the window.
    PoItemDrops(QObject* parent, Grid& orderLines, Grid& receiveLines);

    // One line of a live stock item on the order grid (Qty 1) or the receive list (Rcvd 1 of the
    // delivery being received); -1 when the key names no live stock item.
    int addStockItem(Grid& target, const QString& itemKey, const QString& supplierKey);
    int addItemRow(Grid& target, const Stock::PoItem& item, const QString& supplierKey);
    // The stock items selected in the source, one line each unless the target has it already;
    // anything else selected is refused with one message for the drop.
    void dropStockItems(Grid& source, Grid& target, const QString& supplierKey);
    // A scanned item counted up, or added, on the order (receiving: on the delivery being
    // received). The row it counts on; -1 when the key names no live stock item.
    int scanned(const QString& itemKey, bool receiving, const QString& supplierKey);
    // The list a drag brings rows from, when it is a list of the item library other than `own`.
    static Grid* libraryDragSource(const QObject* own);

private:
    Grid& m_orderLines;
    Grid& m_receiveLines;
};
