/*
 * Reads one contract with its covered members, periods and uncharged payments into memory, then
 * answers the calendar's questions about them. The contract row is read first, because its fee is
 * the fallback for payments stored without one. The calendar questions work on the lists as edited
 * since loading, not on the database, and pass over periods marked deleted. Raw field values are
 * kept beside the converted ones so that a save can tell whether a row is still as loaded.
 */
#include "billing/CoverageSchedule.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// Starts from a blank object, so loading another contract carries over no periods, payments or
// dialog values from the one before.
bool CoverageSchedule::load(const QString& contractKey)
{
    *this = CoverageSchedule();
    contractk = contractKey;
    Db::Connection& conn = DBCalls::gConn();
    const auto contract = conn.openRecordset(
        QStringLiteral("select c.*, [given names], surname, [membership number], "
                       "cc.effectivefrom, cc.effectiveto from [contract] c, members m, "
                       "[contract config] cc where cc.contractconfigk=c.contractconfigk and "
                       "c.k=? and c.billtok=m.k"),
        {contractKey});
    // The joins yield no row when the payer or the requirement is missing, so this one test covers
    // those cases too.
    if (contract->eof())
        return false;
    caption = contract->textOr(QStringLiteral("contractconfigdesc"), QString()) +
              QStringLiteral(" (") +
              contract->textOr(QStringLiteral("contracttypedesc"), QString()) + QStringLiteral(")");
    billtok = contract->textOr(QStringLiteral("billtok"), QString());
    payername = contract->textOr(QStringLiteral("given names"), QString()) + QLatin1Char(' ') +
                contract->textOr(QStringLiteral("surname"), QString()) + QStringLiteral(" (") +
                contract->textOr(QStringLiteral("membership number"), QString()) + QLatin1Char(')');
    contractconfigk = contract->textOr(QStringLiteral("contractconfigk"), QString());
    billitemk = contract->textOr(QStringLiteral("billitemk"), QString());
    requirementFrom = dayIn(*contract, QStringLiteral("effectivefrom"));
    requirementTo = dayIn(*contract, QStringLiteral("effectiveto"));

    const auto covered = conn.openRecordset(
        QStringLiteral("select * from [contract members] where contractk=? and deleted is null"),
        {contractKey});
    for (; !covered->eof(); covered->moveNext())
        members << covered->textOr(QStringLiteral("memberk"), QString());

    const auto stored = conn.openRecordset(
        QStringLiteral("select * from [contract coverage] where contractk=? order by startdate"),
        {contractKey});
    for (; !stored->eof(); stored->moveNext())
        periods.append({stored->textOr(QStringLiteral("coveragek"), QString()),
                        dayIn(*stored, QStringLiteral("startdate")),
                        dayIn(*stored, QStringLiteral("enddate")), false,
                        stored->value(QStringLiteral("startdate")),
                        stored->value(QStringLiteral("enddate"))});

    const auto pending = conn.openRecordset(
        QStringLiteral("select * from [contract schedule] where contractk=? and charged is null "
                       "order by chargeon"),
        {contractKey});
    for (; !pending->eof(); pending->moveNext()) {
        // The last list keeps the fee exactly as read, even when the fallback below fills
        // recordAs, so the save's condition still matches the stored row.
        PendingPayment payment{dayIn(*pending, QStringLiteral("chargeon")),
                               pending->currencyValue(QStringLiteral("amount")),
                               pending->textOr(QStringLiteral("description"), QString()),
                               pending->textOr(QStringLiteral("recordas"), QString()),
                               pending->value(QStringLiteral("id")),
                               {pending->value(QStringLiteral("chargeon")),
                                pending->value(QStringLiteral("amount")),
                                pending->value(QStringLiteral("description")),
                                pending->value(QStringLiteral("recordas"))}};
        // A row stored without its fee would never be charged: it takes the contract's.
        if (payment.recordAs.isEmpty())
            payment.recordAs = billitemk;
        // 0 means no number found yet. Texts numbered 0, 3, 4 give 3: "Down Payment" reads as 0,
        // which the next row replaces, and 4 is not lower.
        const int number = leadingNumber(payment.description);
        if (firstinstalment == 0 || number < firstinstalment)
            firstinstalment = number;
        payments.append(payment);
    }
    // Taken after the fee fallback; later edits to payments leave this copy alone.
    storedPayments = payments;
    return true;
}

bool CoverageSchedule::covers(const QDate& day) const
{
    return std::any_of(periods.cbegin(), periods.cend(),
                       [&](const CoveragePeriod& p) { return p.holds(day); });
}

int CoverageSchedule::livePeriodCount() const
{
    // The list's size would be too high, since removed periods stay in it.
    return int(std::count_if(periods.cbegin(), periods.cend(),
                             [](const CoveragePeriod& p) { return !p.deleted; }));
}

CoverageSchedule::Range CoverageSchedule::displayedRange(Qt::DayOfWeek firstDayOfWeek) const
{
    QDate low;
    QDate high;
    // The first call sets both ends, so testing low alone later tells whether anything was found.
    const auto widen = [&](const QDate& first, const QDate& last) {
        if (!low.isValid() || first < low)
            low = first;
        if (!high.isValid() || last > high)
            high = last;
    };
    for (const CoveragePeriod& period : periods) {
        if (!period.deleted)
            widen(period.startdate, period.enddate);
    }
    for (const PendingPayment& payment : payments)
        widen(payment.chargeon, payment.chargeon);
    // A contract with nothing to show shows the weeks around today.
    if (!low.isValid())
        low = high = Clock::today();
    const QDate start = low.addDays(-4);
    // The position of start in its week, 1 to 7; going back that many days lands on the day before
    // the week. With weeks from Monday, a Wednesday gives (3 - 1 + 7) % 7 + 1 = 3, and three days
    // back is Sunday. Adding 7 keeps the remainder from going negative when the week starts on a
    // later weekday number, as with Sunday (7).
    const int weekday = (start.dayOfWeek() - int(firstDayOfWeek) + 7) % 7 + 1;
    return {start.addDays(-weekday), high.addDays(4)};
}

QDate CoverageSchedule::dayIn(const Db::Recordset& row, const QString& field)
{
    // Read as a day alone: a moment of the local clock would cost far more, row by row.
    return row.isNull(field) ? QDate() : Db::dateFromSerial(row.doubleValue(field));
}

int CoverageSchedule::leadingNumber(const QString& description)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(description);
    if (!match.hasMatch())
        return 0;
    // nearbyint follows the default rounding mode, so "2.5" gives 2 and "3.5" gives 4.
    return int(std::nearbyint(match.captured(1).toDouble()));
}
