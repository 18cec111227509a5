/*
 * Builds the titles and texts of hover tips as plain strings. The member and contract texts are
 * read through DBCalls::gConn() by member key and stay empty when their queries find no rows and
 * no photo line is due. The price tips read no table: they format the value they are given, and
 * the tax text comes from a function that setTaxPopup stores for the whole program. A value that
 * cannot be shown raises an error instead of leaving a gap in the text.
 */
#include "lists/RowTips.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

namespace RowTips {
namespace {
const QString kNewLine = QStringLiteral("\r\n");

// Holds the one tax text function that setTaxPopup writes and priceText reads. It is created at
// the first call and stays empty until a function is set.
TaxPopup& taxPopup()
{
    static TaxPopup popup;
    return popup;
}

QString formatted(const QVariant& value, const QString& pattern)
{
    // A null result means there is nothing to print; raising here keeps a tip from ending in empty
    // brackets or a bare "Extended price: ".
    const QVariant text = Db::jetFormat(value, pattern);
    if (text.isNull())
        throw Db::DbError(QStringLiteral("The row has no value to show in its tip."));
    return text.toString();
}

// A new block of the contract alert starts after an empty line.
void startBlock(QString& text, const QString& heading)
{
    // The first break ends the previous line and the second makes the empty one. While no earlier
    // block had rows the text is still empty, so the first block shown starts at the top.
    if (!text.isEmpty())
        text += kNewLine + kNewLine;
    text += heading;
}

QString endsIn(qint64 days)
{
    if (days == 1)
        return QStringLiteral("in 1 day");
    if (days == 0)
        return QStringLiteral("today");
    return QStringLiteral("in %1 days").arg(days);
}
} // namespace

QString memberInfoTitle(const QString& firstName, const QString& lastName)
{
    return QStringLiteral("Info Required for ") + firstName + QLatin1Char(' ') + lastName;
}

QString memberInfoText(const QString& memberKey, bool photoOutOfDate)
{
    // Grouping by both columns drops exact repeats only: a field asked for under two different
    // fieldk values still gives two lines.
    auto rs = DBCalls::gConn().openRecordset(
        // Grouping alone promises no order; the fields are listed alphabetically.
        QStringLiteral("select field, [fieldk] from datareq where student=? "
                       "group by field, fieldk order by field, fieldk"),
        {memberKey});
    QString text;
    bool pictureAsked = false;
    for (; !rs->eof(); rs->moveNext()) {
        const QString field = rs->text(QStringLiteral("field"));
        // Only a "Picture" row with a null fieldk counts as asking for the picture; one that has a
        // fieldk is listed but does not hold back the photo line.
        if (field == QLatin1String("Picture") && rs->isNull(QStringLiteral("fieldk")))
            pictureAsked = true;
        text += text.isEmpty() ? field : kNewLine + field;
    }
    // The photo line is decided after the loop because the Picture row may come anywhere in the
    // order, and it is then put in front of the fields.
    if (photoOutOfDate && !pictureAsked) {
        const QString line = QStringLiteral("Photo is out of date");
        text = text.isEmpty() ? line : line + kNewLine + text;
    }
    return text;
}

QString contractAlertTitle()
{
    return QStringLiteral("Contracts Requiring Action");
}

QString contractAlertText(const QString& memberKey)
{
    Db::Connection& conn = DBCalls::gConn();
    QString text;

    auto daysOut = conn.openRecordset(
        QStringLiteral("select * from [contract - days out] where memberk=? order by Description"),
        {memberKey});
    // Each heading is written only once its query has a row, so a block without rows leaves no
    // trace.
    if (!daysOut->eof()) {
        text = QStringLiteral("Trained out of contract: ");
        for (; !daysOut->eof(); daysOut->moveNext()) {
            const qint64 times = daysOut->longValue(QStringLiteral("daysout"));
            text += kNewLine + QStringLiteral("   Has trained ") + QString::number(times) +
                    (times == 1 ? QStringLiteral(" time") : QStringLiteral(" times")) +
                    QStringLiteral(" outside a valid '") +
                    daysOut->text(QStringLiteral("description")) + QStringLiteral("' contract");
        }
    }

    auto nearingEnd =
        conn.openRecordset(QStringLiteral("select * from [contract - nearing end] where memberk=? "
                                          "order by contractconfigdesc"),
                           {memberKey});
    if (!nearingEnd->eof()) {
        startBlock(text, QStringLiteral("Contracts nearing end: "));
        for (; !nearingEnd->eof(); nearingEnd->moveNext()) {
            text +=
                kNewLine + QStringLiteral("   contract '") +
                nearingEnd->text(QStringLiteral("contractconfigdesc")) + QStringLiteral("' ends ") +
                endsIn(nearingEnd->longValue(QStringLiteral("daysleft"))) + QStringLiteral(" (") +
                formatted(nearingEnd->value(QStringLiteral("enddate")),
                          QStringLiteral("Short Date")) +
                QLatin1Char(')');
        }
    }

    auto needsSigning = conn.openRecordset(
        QStringLiteral("select * from [contract - needs signing] where memberk=? "
                       "order by Description"),
        {memberKey});
    if (!needsSigning->eof()) {
        startBlock(text, QStringLiteral("New Contracts need Signing: "));
        for (; !needsSigning->eof(); needsSigning->moveNext())
            text += kNewLine + QStringLiteral("   ") +
                    needsSigning->text(QStringLiteral("description"));
    }
    return text;
}

void setTaxPopup(TaxPopup popup)
{
    taxPopup() = std::move(popup);
}

QString priceTitle(const QVariant& price)
{
    return QStringLiteral("Extended price: ") + formatted(price, QStringLiteral("Currency"));
}

QString priceText(const QVariant& taxes, const QVariant& price)
{
    // The price is checked before the taxes, so a price that is no amount raises even on a line
    // without taxes.
    const std::optional<Db::Currency> amount = Db::Currency::fromVariant(price);
    if (!amount)
        throw Db::DbError(QStringLiteral("The item has no price, so its price tip is not shown."));
    // A stored function is handed the taxes value even when that is null, so the fixed text and
    // the error below are reached only while none is set.
    if (taxPopup())
        return taxPopup()(taxes, *amount);
    if (!taxes.isValid() || taxes.isNull())
        return QStringLiteral("(No applicable taxes)");
    throw talvora::Error(QStringLiteral("No tax text is available for this line"));
}

} // namespace RowTips
