/*
 * Folds the rows of two queries, payments and orders, into one total per member, with rows that
 * have no member key gathered in `nobody`. Both public readers take the same path and differ only
 * in the filter they pass: a list of keys, or nobody alone. The two text functions stand apart and
 * only word figures handed to them.
 */
#include "schedule/MonthMoney.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "schedule/AttendMatrix.h"

#include <QLoggingCategory>
#include <functional>

namespace Attendance {
namespace {

const QString kMoneyMemberField = QStringLiteral("Membership Number");

// Walks the rows into the money; a row that cannot be read ends the walk with what was read.
void readMoney(Db::Recordset& rs, MonthMoney& money, const char* what,
               const std::function<MemberMoney(const Db::Recordset&)>& read)
{
    try {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // The row is read whole before anything is added, so one that fails halfway leaves no
            // partial amounts in the totals.
            const MemberMoney row = read(rs);
            MemberMoney& to = rs.isNull(kMoneyMemberField)
                                  ? money.nobody
                                  : money.members[rs.text(kMoneyMemberField)];
            // Added rather than assigned: the payments walk and the orders walk meet in the same
            // entry, and each leaves at zero the figures it does not read.
            to.paid += row.paid;
            to.paidItems += row.paidItems;
            to.orderItems += row.orderItems;
        }
    } catch (const talvora::Error& e) {
        money.complete = false;
        qCWarning(lcSchedule).noquote()
            << "month grid: the month's" << what << "were read only in part:" << e.message();
    }
}

MonthMoney readMonthMoney(const QDate& month, MoneyOf of)
{
    MonthMoney money;
    // Both queries are opened before either is walked, so an opening error leaves with no totals
    // built. A failure while walking the payments is caught in readMoney, and the orders are still
    // read.
    auto payments = monthPayments(month, of);
    auto orders = monthOrders(month, of);
    readMoney(*payments, money, "payments", [](const Db::Recordset& rs) {
        MemberMoney row;
        row.paid = rs.currencyValue(QStringLiteral("SumOfamount"));
        row.paidItems = int(rs.longValue(QStringLiteral("OldOrdersPaid")));
        return row;
    });
    readMoney(*orders, money, "orders", [](const Db::Recordset& rs) {
        MemberMoney row;
        row.orderItems = int(rs.longValue(QStringLiteral("CountOforder")));
        return row;
    });
    return money;
}

} // namespace

MonthMoney monthMoney(const QDate& month, const QStringList* keys)
{
    return readMonthMoney(month, MoneyOf{.keys = keys});
}

MonthMoney monthMoneyOfNobody(const QDate& month)
{
    return readMonthMoney(month, MoneyOf{.nobody = true});
}

QString studentsText(int count, const QString& what)
{
    return count == 1 ? QStringLiteral("1 student this ") + what + QLatin1Char(' ')
                      : QString::number(count) + QStringLiteral(" students this ") + what +
                            QLatin1Char(' ');
}

QString paymentsText(const Db::Currency& total)
{
    // A negative total, such as refunds outweighing receipts would give, reads the same as zero.
    if (total <= Db::Currency())
        return QStringLiteral("No Payments");
    return Db::jetFormat(total.toDouble(), QStringLiteral("Currency")).toString() +
           QStringLiteral(" Recvd");
}

} // namespace Attendance
