// The member rows of the month attendance grid: each member's number, names, grade and belt,
// the month's payments and order items, a tick in every lesson attended and the count of them,
// and one row for the payments and orders of no member.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QHash>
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

// The member rows of the month by case-folded key: their row ids. A reload in slices makes it
// once and hands it to every refresh meanwhile, which keeps it up to date, so that a refresh
// finds its rows without walking the list.
using MonthRowIds = QHash<QString, int>;
MonthRowIds monthRowIds(const Grid& grid);

// Full mode rebuilds the columns and every row, from a total and studentcount of 0. Update mode
// rewrites the rows of the members the matrix returns (a new member gets a row), clearing their
// ticks, money and alert first, and adjusts the total and studentcount; it finds the rows in
// `rowIds` when given, and keeps it up to date, else in one walk of the list. Rows of filter
// value 1 (no tick) hide when hideWithoutTicks is set. False when the members or their money were
// read only in part. The row ids of the members' rows go to `written` when it is given.
bool monthlist_fill(Grid& grid, const MonthRowSources& sources, frmMonth& window,
                    Db::Currency& total, ExpandedList& expanded, bool hideWithoutTicks,
                    int& studentcount, bool updateMode, std::vector<int>* written = nullptr,
                    MonthRowIds* rowIds = nullptr);

// The members named (a member-change broadcast's, or the member just ticked) refreshed on the
// month's grid: the rows of those the matrix returns rewritten or added, those of members who left
// the art or the location removed; the total trades what their rows showed for what they show now,
// and studentcount follows. False when the members or their money were read only in part. The
// row ids of the rows rewritten or added go to `written` when it is given. The rows are found in
// `rowIds` when given, which the refresh keeps up to date, else in one walk of the list.
bool monthlist_refresh(Grid& grid, const QStringList& keys, frmMonth& window, Db::Currency& total,
                       ExpandedList& expanded, bool hideWithoutTicks, int& studentcount,
                       std::vector<int>* written = nullptr, MonthRowIds* rowIds = nullptr);

// The row of the payments and orders of no member written again: gone when there are none; the
// total trades what it showed for what it shows now. It stays expanded, and current, when it
// was; its row id goes to `written` when it is given.
void monthlist_nonmember(Grid& grid, frmMonth& window, const Attendance::MemberMoney& nobody,
                         Db::Currency& total, ExpandedList& expanded,
                         std::vector<int>* written = nullptr);

} // namespace ListCode
