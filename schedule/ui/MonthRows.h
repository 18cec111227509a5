// The member rows of the month attendance grid: each member's number, names, grade and belt,
// the month's payments and order items, a tick in every lesson attended and the count of them,
// and one row for the payments and orders of no member.
#pragma once

#include "platform/db/Currency.h"

#include <QString>

class ExpandedList;
class Grid;
class frmMonth;

namespace Db {
class Recordset;
}

namespace ListCode {

struct MonthRowSources
{
    Db::Recordset& members;  // the attendance matrix, a member's rows adjacent
    Db::Recordset& payments; // per member key: SumOfamount, OldOrdersPaid
    Db::Recordset& orders;   // per member key: CountOforder
};

// Full mode rebuilds the columns and every row, from a total and studentcount of 0. Update mode
// rewrites the rows of the members the matrix returns (a new member gets a row), clearing their
// ticks, money and alert first, and adjusts the total and studentcount; the members met are
// dropped from the broadcast's removed list. Rows of filter value 1 (no tick) hide when
// hideWithoutTicks is set.
void monthlist_fill(Grid& grid, const MonthRowSources& sources, frmMonth& window,
                    Db::Currency& total, ExpandedList& expanded, bool hideWithoutTicks,
                    int& studentcount, const QString& artKey, bool updateMode);

} // namespace ListCode
