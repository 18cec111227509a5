// The member rows of the month attendance grid: each member's number, names, grade and belt,
// the month's payments and order items, a tick in every lesson attended and the count of them,
// and one row for the payments and orders of no member.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class ExpandedList;
class Grid;
class frmMonth;

namespace Attendance {
struct MemberMoney;
struct MonthMembers;
struct MonthMoney;
} // namespace Attendance

namespace ListCode {

struct MonthRowSources
{
    const Attendance::MonthMembers& members; // the members with their grades and lessons
    const Attendance::MonthMoney& money;     // payments and orders of the month per member
};

// Full mode rebuilds the columns and every row, from a total and studentcount of 0. Update mode
// rewrites the rows of the members the matrix returns (a new member gets a row), clearing their
// ticks, money and alert first, and adjusts the total and studentcount. Rows of filter value 1
// (no tick) hide when hideWithoutTicks is set. False when the members or their money were read only
// in part. The row ids of the members' rows go to `written` when it is given.
bool monthlist_fill(Grid& grid, const MonthRowSources& sources, frmMonth& window,
                    Db::Currency& total, ExpandedList& expanded, bool hideWithoutTicks,
                    int& studentcount, bool updateMode, std::vector<int>* written = nullptr);

// The members named (a member-change broadcast's, or the member just ticked) refreshed on the
// month's grid: the rows of those the matrix returns rewritten or added, those of members who left
// the art or the location removed; the total trades what their rows showed for what they show now,
// and studentcount follows. False when the members or their money were read only in part. The
// row ids of the rows rewritten or added go to `written` when it is given.
bool monthlist_refresh(Grid& grid, const QStringList& keys, frmMonth& window, Db::Currency& total,
                       ExpandedList& expanded, bool hideWithoutTicks, int& studentcount,
                       std::vector<int>* written = nullptr);

// The row of the payments and orders of no member written again: gone when there are none; the
// total trades what it showed for what it shows now.
void monthlist_nonmember(Grid& grid, frmMonth& window, const Attendance::MemberMoney& nobody,
                         Db::Currency& total, ExpandedList& expanded);

} // namespace ListCode
