// Three lists of other windows: the bill list of the transaction window, the scan-code list of
// the scan-code control and the clothing-size list of the member window.
#pragma once

#include <QString>

class Grid;

namespace Db {
class Recordset;
}

namespace ListCode {

// The bill list's columns on every level, sorted by the sort keys; empty keys become
// "firstname,lastname", which the caller gets back.
void billCols(Grid& grid, QString& sortKeys);

// One editable "name" column, sorted by name.
void scanCols(Grid& grid);

// One row per size group, each with a drop-down of that group's sizes. Rows change on the
// group key, so groups with equal descriptions stay apart. Row values: "k" (the group),
// "sizegroup" (its description), "size" and "oldsize" (filled by loadMemberSizes).
void fillSizes(Grid& grid);

// The member's chosen sizes (fields sizegroup, sizek) into the rows of their groups, as both
// "size" and "oldsize"; a size whose group has no row is passed over.
void loadMemberSizes(Grid& grid, Db::Recordset& memberSizes);

} // namespace ListCode
