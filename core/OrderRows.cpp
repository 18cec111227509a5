/*
 * Keeps the installed functions in two static slots and forwards calls to them, doing nothing
 * while a slot is empty. The writer's two functions are installed and removed together; the fill
 * function has a slot of its own and is not touched by install().
 */
#include "core/OrderRows.h"

namespace OrderRows {
namespace {
Writer& installedWriter()
{
    static Writer writer;
    return writer;
}
FillNode& installedFillNode()
{
    static FillNode fillnode;
    return fillnode;
}
} // namespace

void install(Writer writer)
{
    // Half a writer is stored as an empty one, so installed() needs to look at only one of the two
    // functions.
    if (!writer.orderlist_init || !writer.orderlist_addrow)
        writer = {};
    installedWriter() = std::move(writer);
}

bool installed()
{
    return bool(installedWriter().orderlist_addrow);
}

void orderlist_init(Grid& grid, GridLevel& level, bool showPaid, const cformdefault* defaults)
{
    // A copy: a call may install another writer while it runs.
    const auto init = installedWriter().orderlist_init;
    if (init)
        init(grid, level, showPaid, defaults);
}

void orderlist_addrow(Grid& grid, GridLevel& level, int row, int levelRow, bool monthMode,
                      Db::Recordset& records, const QString& keyField)
{
    const auto addrow = installedWriter().orderlist_addrow;
    if (addrow)
        addrow(grid, level, row, levelRow, monthMode, records, keyField);
}

void installFillNode(FillNode fillnode)
{
    installedFillNode() = std::move(fillnode);
}

void orderlist_fillnode(Grid& grid, int row, bool monthMode, int month, int year,
                        const QString& art, const QString& gradingk)
{
    // Copied for the same reason as in orderlist_init().
    const auto fillnode = installedFillNode();
    if (fillnode)
        fillnode(grid, row, monthMode, month, year, art, gradingk);
}

} // namespace OrderRows
