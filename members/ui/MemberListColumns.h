// The columns of the member list: one row per member with its number, belt, names, open orders,
// balance, active mark and rating, and the promotion mark that the browser shows on demand.
#pragma once

class Grid;
class cformdefault;

namespace ListCode {

// The numbers of the member list's columns; column 0 holds the row's text.
namespace MemberColumn {
inline constexpr int kPromote = 1;
inline constexpr int kMemberNumber = 2;
inline constexpr int kGrade = 3;
inline constexpr int kFirstName = 4;
inline constexpr int kLastName = 5;
inline constexpr int kOrders = 6;
inline constexpr int kBalance = 7;
inline constexpr int kActive = 8;
inline constexpr int kRating = 9;
inline constexpr int kCount = 10;
} // namespace MemberColumn

// Sets up the columns of an empty member list from the window's layout: stored widths, else
// the defaults; the stored sort keys, else first name then last name (added to the layout).
// The promotion column starts hidden while the list's window is not shown.
void memberlist_init(Grid& grid, cformdefault& layout);

} // namespace ListCode
