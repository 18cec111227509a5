// The values every row of the transaction window's bill list keeps, by key, and the columns
// that carry more than a value, in one place for the code that fills, edits and saves the
// list.
#pragma once

#include "platform/db/Currency.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <memory>

class Grid;

namespace Billing {
class cTax;
}

namespace BillCells {

inline const QString kIs = QStringLiteral("is"); // always "Order"
inline const QString kOrder = QStringLiteral("Order");
inline const QString kKey = QStringLiteral("k"); // the [order items] row; "" for a new item
inline const QString kMemberKey = QStringLiteral("memberk");
inline const QString kNumber = QStringLiteral("membernumber");
inline const QString kFirst = QStringLiteral("firstname");
inline const QString kLast = QStringLiteral("lastname");
inline const QString kGrade = QStringLiteral("grade");
inline const QString kSort = QStringLiteral("firstname,lastname");
inline const QString kType = QStringLiteral("type");
inline const QString kDesc = QStringLiteral("desc");
inline const QString kDetail = QStringLiteral("detail");
inline const QString kPrice = QStringLiteral("price"); // Currency, tax included
inline const QString kOwing = QStringLiteral("owing"); // Currency, before this transaction
inline const QString kPaid = QStringLiteral("paid");   // Currency, paid before
inline const QString kPay = QStringLiteral("pay");     // Currency of this transaction, or none
// std::shared_ptr<const Billing::cTax> owned by the row alone, or none.
inline const QString kTaxes = QStringLiteral("taxes");
inline const QString kExTax = QStringLiteral("extax");
inline const QString kPhysical = QStringLiteral("physical");
// A supply date, or a tick box (the cell's check), or "Return" / "Cancel".
inline const QString kSupplied = QStringLiteral("supplied");
inline const QString kLocked = QStringLiteral("locked");
inline const QString kReprice = QStringLiteral("reprice");
// Currency: a saved item's price as stored when the window last read it.
inline const QString kShownPrice = QStringLiteral("shownprice");

// Columns of the bill list.
inline constexpr int kGradeColumn = 2;
inline constexpr int kFirstColumn = 3;
inline constexpr int kDescColumn = 5;
inline constexpr int kDetailColumn = 6;
inline constexpr int kPriceColumn = 7;
inline constexpr int kOwingColumn = 8;
inline constexpr int kPayColumn = 9;
inline constexpr int kSuppliedColumn = 10;

inline const QColor kNewItemBack(200, 255, 200);

// An amount cell, of a bill row or of another list's order row. Those lists write "Paid" or
// "Cancelled" where nothing is owed: text that is no amount owes 0.
Db::Currency money(const QVariant& value);
Db::Currency money(const Grid& grid, int row, const QString& key);

// What one bill row is made from.
struct BillLine
{
    QString orderKey; // "" for a new item
    QString memberKey, memberNumber, grade, beltKey, firstName, lastName;
    QString itemType, description, detail;
    Db::Currency exTax, price, owing;
    std::shared_ptr<const Billing::cTax> taxes;
    QVariant supplyDate; // a date, or anything else for none
    bool newItem = false;
};

} // namespace BillCells
