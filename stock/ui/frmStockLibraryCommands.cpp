// The stock library's commands that change what its rows stand for.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "stock/ui/frmStockLibrary.h"

#include <QSet>
#include <vector>

namespace {

const QString kId = QStringLiteral("id");
const QString kFamily = QStringLiteral("family");

// Stamps the items a folder's child row stands for: a single item by its key, a family by its
// family key.
void stampGroup(Db::Connection& conn, const Grid& grid, int row)
{
    const QString family = grid.text(row, kFamily);
    if (family.isEmpty())
        conn.execute(QStringLiteral("update [item types] set deleted=now() where k=?"),
                     {grid.text(row, kId)});
    else
        conn.execute(QStringLiteral("update [item types] set deleted=now() where family=? and "
                                    "deleted is null"),
                     {family});
}

} // namespace

void frmStockLibrary::delete_selected()
{
    Grid& g = grid();
    if (g.selectedCount() == 0)
        return;
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Confirm Deletion"),
         QStringLiteral("Are you sure you want to delete these items and/or categories?"),
         Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return;

    // Rows are followed by their ids: a size stands for its family, so rows go as the walk runs.
    std::vector<int> selected;
    for (int i = 0; i < g.selectedCount(); ++i)
        selected.push_back(g.rowId(g.selectedRow(i)));
    QSet<int> gone; // ids of the rows to remove, each with everything under it
    const auto isGone = [&](int row) {
        for (int r = row; r >= 0; r = g.parentRow(r))
            if (gone.contains(g.rowId(r)))
                return true;
        return false;
    };
    std::vector<int> removeOrder;

    Db::Connection& conn = DBCalls::gConn();
    try {
        Db::Transaction tx(conn);
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            int row = g.rowOfId(*it);
            if (row < 0 || isGone(row))
                continue;
            if (g.rowDepth(row) == 0) {
                for (int c = 0; c < g.childCount(row); ++c)
                    stampGroup(conn, g, g.childRow(row, c));
                conn.execute(QStringLiteral("delete from [item categories] where id=?"),
                             {g.value(row, kId).toLongLong()});
            } else {
                if (g.rowDepth(row) == 2)
                    row = g.parentRow(row);
                stampGroup(conn, g, row);
            }
            gone.insert(g.rowId(row));
            removeOrder.push_back(g.rowId(row));
        }
        tx.commit();
    } catch (const talvora::Error& e) {
        throw talvora::Error(QStringLiteral("The items and folders could not be deleted, and "
                                            "nothing was changed.\n\n") +
                             e.message());
    }
    for (const int id : removeOrder)
        if (const int row = g.rowOfId(id); row >= 0)
            g.removeRow(row);
}
