// Pay-per-class charges: the fees an attendance brings due, each priced after the family
// discount and billed on one order of the member dated the lesson, with its sale and taxes
// booked on the caller's ledger block. Run inside the caller's transaction; database errors
// reach the caller.
#pragma once

#include "platform/db/Currency.h"
#include "schedule/ClassFeeItem.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace Billing {
class cLedgerBlock;
}

namespace Attendance {

// The fee queries of an attendance: parameters memberk, classk and thedate, one row per fee
// due, in the columns of FeeRow. The fees of the member's package, those of the class time, and
// the two together with rows returned by both given once.
inline const QString packageFeesQuery = QStringLiteral("fees-packagetopay");
inline const QString classFeesQuery = QStringLiteral("fees-fortheclass");
inline const QString feesDueQuery = QStringLiteral("fees-due");
void registerFeeQueries();

// Bills every fee due for the member's lesson and posts the ledger block (once). The order is
// written with its first item: no fee due, no order. A fee the member already owes for the
// lesson, or for the period around it, is not billed again, whichever query brought it.
void chargeClassFees(const QString& member, const QString& classTime, const QDate& lesson,
                     Billing::cLedgerBlock& ledger);

// Whether a live item of the member already bills the item: the same lesson fee of the class
// time on the lesson's day, or the same fee for a period that holds the day.
bool alreadyCharged(const QString& member, const ClassFeeItem& item, const QDate& lesson);

// One fee row: an item when its price after discount is above 0, with its sale and taxes on
// the ledger block. The order is made with the first item and its key kept in `orderKey`.
void addClassFeeItem(const QString& member, const QString& classTime, QString& orderKey,
                     const QDate& lesson, const FeeRow& row, Billing::cLedgerBlock& ledger);

// The price after the family discount of the item type: the discount row of the highest place
// not above the member's (the family's items of the same fee, period and class time, plus one),
// then its charge or rebate, its maximum and minimum, and the family maximum. A period or class
// time that is Null matches no earlier item, so lesson fees always take the first place.
// Cancelled items count for nothing; with tax added to the fee, what the family was charged
// counts without its tax, as the price does.
Db::Currency feeDiscount(const QString& member, const QString& itemType, Db::Currency price,
                         const QDate& start, const QDate& end, const QVariant& classTime);

// "=?" to compare a column with a bound value, or " is null" for a Null one.
QString sqlEquals(const QVariant& value);

} // namespace Attendance
