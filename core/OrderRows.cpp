#include "core/OrderRows.h"

namespace OrderRows {
namespace {
Writer& installedWriter()
{
    static Writer writer;
    return writer;
}
} // namespace

void install(Writer writer)
{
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

} // namespace OrderRows
