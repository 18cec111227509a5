// Which records of the member's orders and payments the Transactions page passes over: the
// view gives an order item or payment once per art the member is graded in, and the page lists
// each one once.
#pragma once

#include <QString>
#include <QVariant>

namespace OrderListRepeats {

// The item and kind of the record listed last; at the start no record was listed.
struct Previous
{
    QString item;
    QVariant kind = -1;
};

// Whether a record repeats the one listed last: same kind and same item. A record without an
// item repeats whenever its kind is the same.
bool repeats(const Previous& previous, const QVariant& item, const QVariant& kind);

// What the record leaves as the one listed last.
Previous listed(const QVariant& item, const QVariant& kind);

} // namespace OrderListRepeats
