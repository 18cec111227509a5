// What the supplier windows' order lists do besides their fill: opened orders opened again
// after a refill, a double-click that opens an order (or brings it forward), items dropped on
// an unsent order going into that order's window, and a new order started with dropped items.
#pragma once

#include <QString>

class ExpandedList;
class Grid;
class QObject;

namespace Stock {

// After a refill: the orders recorded as open get their lines and open again (by the key
// column they were recorded by), and the current row comes back.
void po_reopen(Grid& list, ExpandedList& expanded, int currentRow, const QString& keyColumn);

// The order row of a row: the row itself, or the order a line row sits under; -1 for none.
int po_orderrow(const Grid& list, int row);

// The order of the row (or of the line's order) opens, or its open window comes forward.
void po_open(const Grid& list, int row);

// The list a drag comes from when its rows are stock items (the first selected row is one);
// null for anything else.
Grid* po_droppedstock(QObject* source);

// Whether the drag comes from a list of the item library: only there may a new order's items
// be dragged from.
bool po_fromlibrary(QObject* source);

// The dragged items go onto the order of the row (or of the line's order) after one question,
// into its window, opened when needed. A sent or closed order takes nothing and asks nothing.
void po_droponorder(const Grid& list, int row, QObject* source);

// Asks once; on Yes opens a new order for the supplier with the dragged items.
void po_dropnew(const QString& question, const QString& supplierKey, QObject* source);

} // namespace Stock
