// A contract type: load, save, start alignment and end date.
#include "billing/cContract.h"

#include "billing/BillingDates.h"
#include "billing/LoadedColumn.h"
#include "billing/StoredNumbers.h"
#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <cstdlib>

using namespace BillingDates;

// Loading or saving a type leaves these three dates alone; within the class only setBillDate
// replaces them.
cContract::cContract() : startdate(zeroDate()), enddate(zeroDate()), m_billDate(zeroDate()) {}

namespace {

// Built once, on the first call, and shared by each LoadedRecord::read here. The five columns
// listed are the same five that save() passes by name, so a column added to one place has to be
// added to the other, and to the insert.
const Db::RecordFields& contractTypeFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("[contract type]"),
        QStringLiteral("contracttypek"),
        QStringLiteral("contract type"),
        QStringLiteral("description"),
        {{QStringLiteral("description"), QStringLiteral("Description")},
         {QStringLiteral("duration"), QStringLiteral("Term")},
         {QStringLiteral("startfrom"), QStringLiteral("Start")},
         {QStringLiteral("warnbeforeend"), QStringLiteral("Warn before the end")},
         {QStringLiteral("rollover"), QStringLiteral("Roll over")}}};
    return fields;
}

} // namespace

void cContract::setContractk(const QString& key)
{
    m_contractk = key;
    // The snapshot is kept apart from the public fields: those may be edited freely, while save()
    // still needs the values that were stored when the type was loaded.
    m_loaded = Db::LoadedRecord::read(DBCalls::gConn(), contractTypeFields(), key);
    const auto row = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [Contract Type] where contracttypek=?"), {key});
    if (row->eof())
        return;
    // The targets stand in the order in which durationText() joins them, so "1.6.0" gives 1 year,
    // 6 months and 0 days. Changing the order on one side alone would misread stored terms.
    LoadedColumn::apply(*row, QStringLiteral("duration"), [&] {
        StoredNumbers::assign(row->text(QStringLiteral("duration")), QLatin1Char('.'),
                              {&years, &months, &days});
    });
    LoadedColumn::apply(*row, QStringLiteral("description"),
                        [&] { description = row->text(QStringLiteral("description")); });
    // Null in this column is itself the stored form of "no warning", so warn comes from the null
    // test and not from the number. save() writes the same form back.
    warn = !row->isNull(QStringLiteral("warnbeforeend"));
    LoadedColumn::apply(*row, QStringLiteral("warnbeforeend"), [&] {
        warnbeforeend = qint32(row->longValue(QStringLiteral("warnbeforeend")));
    });
    LoadedColumn::apply(*row, QStringLiteral("startfrom"),
                        [&] { setDB_startfrom(row->text(QStringLiteral("startfrom"))); });
    LoadedColumn::apply(*row, QStringLiteral("rollover"),
                        [&] { rollover = row->boolValue(QStringLiteral("rollover")); });
}

// The four positions must match setDB_startfrom. A start on the next 15th of a month, in whichever
// month, is direction 2, weekday 7, day 15 and month 0, stored as "2|7|15|0".
QString cContract::DB_startfrom() const
{
    return StoredNumbers::join({startdirection, startweekday, startday, startmonth},
                               QLatin1Char('|'));
}

void cContract::setDB_startfrom(const QString& text)
{
    StoredNumbers::assign(text, QLatin1Char('|'),
                          {&startdirection, &startweekday, &startday, &startmonth});
}

QString cContract::durationText() const
{
    return StoredNumbers::join({years, months, days}, QLatin1Char('.'));
}

QString cContract::termRefusal() const
{
    // One non-zero part is enough. A term of 0.0.1 is accepted and ends on the day it starts,
    // because findEndDate takes one day off.
    if (years != 0 || months != 0 || days != 0)
        return {};
    return QStringLiteral("The term of this contract type is 0 years, 0 months and 0 days, so "
                          "its contracts would end the day before they start. Type the length "
                          "of the term in \"Years\", \"Months\" or \"Days\".");
}

void cContract::save()
{
    // Tested before the connection is used, so a refused term leaves both the row and the loaded
    // snapshot untouched.
    if (const QString refusal = termRefusal(); !refusal.isEmpty())
        throw talvora::Error(refusal);
    // With warn off the number of days is not stored at all, whatever warnbeforeend holds.
    const QVariant warning = warn ? QVariant(warnbeforeend) : QVariant();
    // The key alone chooses between update and insert. A key set by setContractk for which no row
    // was found still takes the update path.
    if (!m_contractk.isEmpty()) {
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        // Only what was changed, each field on condition that it is as loaded.
        const Db::LoadedRecord loaded =
            m_loaded.isStored() ? m_loaded
                                : Db::LoadedRecord::read(conn, contractTypeFields(), m_contractk);
        const int written = loaded.save(conn, {{QStringLiteral("description"), description},
                                               {QStringLiteral("duration"), durationText()},
                                               {QStringLiteral("startfrom"), DB_startfrom()},
                                               {QStringLiteral("warnbeforeend"), warning},
                                               {QStringLiteral("rollover"), rollover}});
        // The time stamp moves only when a field was really written; saving an unchanged type
        // leaves it as it was.
        if (written > 0)
            Db::updateRecord(conn,
                             QStringLiteral("update [contract type] set updated=now() where "
                                            "contracttypek=?"),
                             {m_contractk}, QStringLiteral("contract type"));
        // As stored now, for the next save; read before the commit, so that a saved type is
        // never reported as failed.
        Db::LoadedRecord stored = Db::LoadedRecord::read(conn, contractTypeFields(), m_contractk);
        tx.commit();
        // Replaced only once the commit has succeeded. After a failed commit the old snapshot
        // still describes the row, and the save can be tried again.
        m_loaded = std::move(stored);
        return;
    }
    // The key is assigned only if the insert returns, so after a failure it stays empty and the
    // next save inserts again. The db column is set here and not touched by later updates.
    m_contractk = DBCalls::insertkeyed(
        QStringLiteral("insert into [contract type] (db, description, duration, startfrom, "
                       "warnbeforeend, rollover) values (?, ?, ?, ?, ?, ?)"),
        {DBCalls::gDB(), description, durationText(), DB_startfrom(), warning, rollover},
        QStringLiteral("[contract type]"), true, QStringLiteral("contracttypek"));
}

void cContract::setBillDate(const QDate& signingDay)
{
    m_billDate = signingDay;
    // The term runs from the aligned start, not from the signing day, so this order matters.
    // Signed on Wednesday 15 January 2025 with a forward Monday rule and a term of 1.0.0, the
    // contract starts on 20 January 2025 and ends on 19 January 2026.
    startdate = alignedStart(signingDay);
    enddate = findEndDate(startdate);
}

// Each step works on the result of the one before, so their order shows at month ends: 29 February
// 2024 plus 1.1.0 goes to 28 February 2025, then 28 March, and ends on 27 March.
QDate cContract::findEndDate(const QDate& start) const
{
    // Qt's year and month steps keep the day or take the shorter month's last day.
    return start.addYears(years).addMonths(months).addDays(qint64(days) - 1);
}

QDate cContract::alignedStart(const QDate& day) const
{
    // A direction other than backward or forward means no alignment. An invalid day is returned as
    // it is, and findEndDate then yields an invalid end date too.
    if ((startdirection != kStartBackward && startdirection != kStartForward) || !day.isValid())
        return day;
    // Only 0 to 6 select a weekday; 7 and values outside the range fall through to the day of the
    // month.
    if (startweekday >= 0 && startweekday < kDayOfMonthRule)
        return alignedToWeekday(day);
    return alignedToDayOfMonth(day);
}

QDate cContract::alignedToWeekday(const QDate& day) const
{
    const int w = weekday(day);
    if (w == startweekday)
        return day;
    // k is the distance within one week and 7 - k the way round the other side. From Friday (5) to
    // Monday (1) k is 4: forward adds 3 days, backward takes off 4.
    const int k = std::abs(w - startweekday);
    if (startdirection == kStartForward)
        return day.addDays(w > startweekday ? 7 - k : k);
    return day.addDays(w > startweekday ? -k : -(7 - k));
}

QDate cContract::alignedToDayOfMonth(const QDate& day) const
{
    const int y = day.year();
    const int m = day.month();
    const int dd = day.day();
    const int d = startday;
    const bool forward = startdirection == kStartForward;
    QDate result;
    if (startmonth == kAnyMonth) {
        if (dd == d)
            return day;
        // Going forward from 10 March to the 15th gives 15 March, and from 20 March 15 April;
        // going backward they give 15 February and 15 March. In December or January the month
        // passed can be 13 or 0, which relies on dateFromParts carrying it into the next or
        // previous year.
        if (forward)
            result = dd < d ? dateFromParts(y, m, d) : dateFromParts(y, m + 1, d);
        else
            result = dd < d ? dateFromParts(y, m - 1, d) : dateFromParts(y, m, d);
    } else {
        const int month = startmonth;
        if (m == month && dd == d)
            return day;
        // With a fixed month only the year is left to choose. For 1 April, a signing on 10 March
        // 2025 gives 2025 forward and 2024 backward; one on 10 May 2025 gives 2026 and 2025.
        if (forward) {
            const bool thisYear = m < month || (m == month && dd < d);
            result = dateFromParts(thisYear ? y : y + 1, month, d);
        } else {
            const bool thisYear = m > month || (m == month && dd > d);
            result = dateFromParts(thisYear ? y : y - 1, month, d);
        }
    }
    // The wanted day goes along with the date because startday may be 31 in a month that is
    // shorter.
    return pulledBackToMonthEnd(result, d);
}
