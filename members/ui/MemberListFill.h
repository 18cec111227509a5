// Fills the member list from the member list query: the whole list, or in place for the
// members of the latest member-change broadcast, keeping the browser's three totals exact.
#pragma once

#include "platform/db/Currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Grid;
namespace Db {
class Connection;
class Recordset;
} // namespace Db

namespace ListCode {

// What the browser's status bar shows of its list.
struct MemberListTotals
{
    qint32 activeCount = 0;  // rows of active members
    qint32 matchCount = 0;   // rows matching the search text
    Db::Currency totalOwing; // what the active members owe
    Db::Currency matchOwing; // what the active members matching the search text owe
};

struct MemberListFill
{
    // Trimmed and in lower case; applies only with searchMode on and when not empty.
    QString searchText{};
    bool searchMode = false;
    // Whether a member recommended for promotion shows the promotion picture.
    bool showPromotions = false;
    // The art whose belt, grade and rating the rows show.
    QString artk{};
    // Off: the list is cleared and filled. On: only the members of the latest broadcast are
    // rewritten, added or, when the query no longer returns them, removed.
    bool updateMode = false;
    // Update mode: the members whose rows go when the query does not return them, in place of
    // the latest broadcast's (which then stays as it is).
    const QStringList* named = nullptr;
    // Update mode: the listed members' rows by case-folded key (row ids), as memberRowIds made
    // it and kept by the caller from one fill to the next (a reload in slices): the fill finds
    // its rows there and keeps it up to date, in place of walking the list for them.
    QHash<QString, int>* rowIds = nullptr;
    // Update mode: receives the row ids of the rows written.
    std::vector<int>* written = nullptr;
    // Whole fill: the keys, exactly as listed, whose rows the caller looks for afterwards (the
    // members selected or expanded before), and receives those rows' ids as they are added, so
    // that nobody walks the whole list for them.
    const QSet<QString>* soughtKeys = nullptr;
    std::vector<int>* soughtRows = nullptr;
};

// Turns the rows of the member list query into member rows and updates the totals (which the
// whole list starts from 0). Shows no message: a failing step before any graded row ends the
// pass over the rows, one after it is skipped; in either case rows of broadcast members the
// query did not return still go, and the hidden rows and the drawing come back as they were.
void memberlist_fill(Grid& grid, Db::Recordset& members, const MemberListFill& how,
                     MemberListTotals& totals);

// The member rows of the list by case-folded key: their row ids.
QHash<QString, int> memberRowIds(const Grid& grid);

// What a member row shows its member owing: the negated balance, or 0 for a balance of 0 or
// more.
Db::Currency owedOnRow(const Grid& grid, int row);

// The member list query of one location's members, or of everybody for an empty location.
std::unique_ptr<Db::Recordset> openMemberList(Db::Connection& conn, const QString& location);
// The same for the members of the latest broadcast, narrowed to a location unless it is empty.
std::unique_ptr<Db::Recordset> openBroadcastMembers(Db::Connection& conn, const QString& location);
// The same for the members with these keys.
std::unique_ptr<Db::Recordset> openMembers(Db::Connection& conn, const QStringList& keys,
                                           const QString& location);
// The keys of the location's members (everybody's for an empty location; only the active ones
// with activeOnly) that sort after `after`, in key order, at most `count` of them: a list read a
// part at a time.
QStringList memberKeysAfter(Db::Connection& conn, const QString& location, const QString& after,
                            int count, bool activeOnly = false);

} // namespace ListCode
