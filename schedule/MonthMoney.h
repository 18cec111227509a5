// The month grid's money and figures: per member the payments received and the order items
// ordered in the month, those of no member apart, and the status texts of the month's counts.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace Attendance {

struct MemberMoney
{
    Db::Currency paid;
    int paidItems = 0;  // allocations of the payments
    int orderItems = 0; // live items of the month's orders
};

struct MonthMoney
{
    QHash<QString, MemberMoney> members; // by member key
    MemberMoney nobody;                  // payments and orders of no member
    // False when a row could not be read: what was read before it is kept, and the reason is
    // logged.
    bool complete = true;
};

// The payments and orders of the month, only those of the members listed in `keys` when it is
// given. An error opening either query reaches the caller.
MonthMoney monthMoney(const QDate& month, const QStringList* keys = nullptr);
// The payments and orders of the month that belong to no member alone (its `nobody`).
MonthMoney monthMoneyOfNobody(const QDate& month);

// "1 student this month ", "0 students this lesson ": the count and what it counts.
QString studentsText(int count, const QString& what);
// "No Payments" when nothing (or less) was received, else the total as currency and " Recvd".
QString paymentsText(const Db::Currency& total);

} // namespace Attendance
