// What the month attendance window reads for a month: the attendance matrix of a location and
// art (each member with the lessons attended), and the month's payments and order items per
// member. Each may be narrowed to a list of member keys for a refresh.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Db {
class Recordset;
}

namespace Attendance {

inline const QString attendMatrixQuery = QStringLiteral("Attend matrix");

// Registers [Attend matrix] with the parameters themonth, theyear, thedojang and theart.
void registerMonthQueries();

// The members of the location who hold the art (a grade or a rating row in it), and anyone who
// attended a lesson of the art at the location in the month: one row per attended lesson
// (k, [membership number], req, [last photo], [Given Names], Surname, Grade, artk, beltk,
// Level, when, [Start Time], classtimek), or one row with a Null `when`, a member's rows
// adjacent. Only the members listed in `keys` when it is given.
std::unique_ptr<Db::Recordset> attendMatrix(const QDate& month, const QString& location,
                                            const QString& art, const QStringList* keys = nullptr);
// The first `count` members of the location who hold the art (a grade or a rating row in it)
// after the key `after` (from the first when Null), in key order: the matrix's members of the
// location, a range at a time, each range costing the members it walks.
QStringList artHolders(const QString& location, const QString& art, const QVariant& after,
                       qsizetype count);
// Everyone who attended a lesson of the art at the location on the days from `from` up to before
// `until`, each once.
QStringList lessonAttendees(const QDate& from, const QDate& until, const QString& location,
                            const QString& art);
// Whose money of the month is read: everyone's, the members listed, or no member's alone.
struct MoneyOf
{
    const QStringList* keys = nullptr;
    bool nobody = false;
};
// Per member key ([Membership Number], Null for payments of no member): SumOfamount and
// OldOrdersPaid of the payments made in the month.
std::unique_ptr<Db::Recordset> monthPayments(const QDate& month, MoneyOf of = {});
// Per member key: CountOforder, the live order items of orders dated in the month.
std::unique_ptr<Db::Recordset> monthOrders(const QDate& month, MoneyOf of = {});

} // namespace Attendance
