// The texts of the hover tips on list rows: what a member still owes the office, the member's
// contracts that need action, and an order line's extended price with its taxes. The data
// comes from the program's connection.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace RowTips {

// How long each kind of tip stays up, in milliseconds; -1 is the desktop's default.
inline constexpr int kMemberInfoVisibleTime = -1;
inline constexpr int kContractAlertVisibleTime = 640000;
inline constexpr int kPriceVisibleTime = 9000;

// --- Member information -------------------------------------------------------------------
QString memberInfoTitle(const QString& firstName, const QString& lastName);
// The fields requested from the member, one a line, with "Photo is out of date" first when the
// photo is out of date and the picture is not already asked for. Empty: no tip.
QString memberInfoText(const QString& memberKey, bool photoOutOfDate);

// --- Contract alerts ----------------------------------------------------------------------
QString contractAlertTitle();
// Days trained outside a contract, contracts nearing their end and contracts to sign, in
// blocks separated by an empty line. Empty when the member has none of them.
QString contractAlertText(const QString& memberKey);

// --- Extended price -----------------------------------------------------------------------
// The hover text of a line's tax object for a price (the tax object's taxPopup). Billing
// provides it; the object is whatever its order rows keep in their "taxes" cell.
using TaxPopup = std::function<QString(const QVariant& taxes, Db::Currency price)>;
void setTaxPopup(TaxPopup popup); // an empty function removes it

QString priceTitle(const QVariant& price);
// A line without a tax object reads "(No applicable taxes)". Raises talvora::Error for a
// tax object when no one provides its text, and Db::DbError for a price that is no amount.
QString priceText(const QVariant& taxes, const QVariant& price);

} // namespace RowTips
