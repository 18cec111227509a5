// A payment option: load, save, the instalment amounts, the pay dates and the texts.
#include "billing/cBillOption.h"

#include "billing/BillOptionEditor.h"
#include "billing/BillingDates.h"
#include "billing/LoadedColumn.h"
#include "billing/StoredNumbers.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/Scheduling.h"

#include <QScopeGuard>
#include <algorithm>
#include <limits>

using namespace BillingDates;
using Db::Currency;
using Text = BillOptionEditor::Text;

namespace {

// Raw units in one cent; the instalment arithmetic divides by it to work in whole cents and
// multiplies by it to get back.
constexpr qint64 kRawPerCent = Currency::kScale / 100;

QString currencyText(Currency amount)
{
    return Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("Currency")).toString();
}

QString dateText(const QDate& date, const QString& pattern)
{
    return Db::jetFormat(date, pattern).toString();
}

// "3rd " for an interval of 2 or more ("every 3rd month"); nothing for an interval of one.
QString intervalText(int interval)
{
    return interval >= 2 ? Scheduling::ordinalText(interval) + QLatin1Char(' ') : QString();
}

} // namespace

cBillOption::cBillOption() : dateLock(Clock::today()) {}

namespace {

const Db::RecordFields& billOptionFields()
{
    // save looks up loaded values under the names fieldValues gives, so both lists must name the
    // same columns.
    static const Db::RecordFields fields{
        QStringLiteral("[contract type bill options]"),
        QStringLiteral("billoptionk"),
        QStringLiteral("payment option"),
        {},
        {{QStringLiteral("price"), QStringLiteral("Price")},
         {QStringLiteral("downpayment"), QStringLiteral("Down Payment")},
         {QStringLiteral("itemk"), QStringLiteral("Fee")},
         {QStringLiteral("bynuminstallments"), QStringLiteral("By number of payments")},
         {QStringLiteral("installments"), QStringLiteral("Payments")},
         {QStringLiteral("paymentstartfrom"), QStringLiteral("Payments start")},
         {QStringLiteral("perinstallment"), QStringLiteral("Per Payment")},
         {QStringLiteral("paymentday"), QStringLiteral("Payment day")},
         {QStringLiteral("dateLock"), QStringLiteral("Lock date")}}};
    return fields;
}

} // namespace

void cBillOption::setBilloptionk(const QString& key)
{
    m_billoptionk = key;
    // The row is read twice: this record supplies the conditions for a later save, the recordset
    // below fills the fields.
    m_loaded = Db::LoadedRecord::read(DBCalls::gConn(), billOptionFields(), key);
    const auto row = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [contract type bill options] where billoptionk=?"), {key});
    if (row->eof())
        return;
    const auto money = [&](const char* column, Currency& field) {
        const QString name = QLatin1String(column);
        LoadedColumn::apply(*row, name, [&] { field = row->currencyValue(name); });
    };
    money("price", price);
    LoadedColumn::apply(*row, QStringLiteral("itemk"),
                        [&] { itemk = row->text(QStringLiteral("itemk")); });
    LoadedColumn::apply(*row, QStringLiteral("paymentstartfrom"), [&] {
        // The targets must stand in the order in which DB_startsOn joins them, or a saved offset
        // would load into the wrong fields.
        StoredNumbers::assign(row->text(QStringLiteral("paymentstartfrom")), QLatin1Char('.'),
                              {&fromcontractstart, &startyears, &startmonths, &startdays});
    });
    money("downpayment", downpayment);
    LoadedColumn::apply(*row, QStringLiteral("bynuminstallments"), [&] {
        bynuminstallments = row->boolValue(QStringLiteral("bynuminstallments"));
    });
    LoadedColumn::apply(*row, QStringLiteral("installments"), [&] {
        installments = qint32(row->longValue(QStringLiteral("installments")));
    });
    money("perinstallment", perinstallment);
    LoadedColumn::apply(*row, QStringLiteral("paymentday"), [&] {
        // A rule cut short keeps what it could read; the load goes on.
        (void)setDB_paydaystr(row->text(QStringLiteral("paymentday")));
    });
    // There is no column for the lock flag: a Null date means unlocked, and fieldValues writes
    // Null back for an unlocked option.
    locked = !row->isNull(QStringLiteral("dateLock"));
    LoadedColumn::apply(*row, QStringLiteral("dateLock"),
                        [&] { dateLock = row->dateValue(QStringLiteral("dateLock")).date(); });
    // Taken after the columns have been applied, so it also records defaults that stand in for
    // what the row did not supply. save compares against it to tell which fields were touched.
    m_shown = fieldValues();
}

// Builds the values in stored form, with the start offset and the pay-day rule packed into one
// text each. Unlocking therefore stores Null for the date, although dateLock keeps its value in
// memory.
QVariantMap cBillOption::fieldValues() const
{
    return {{QStringLiteral("price"), QVariant::fromValue(price)},
            {QStringLiteral("downpayment"), QVariant::fromValue(downpayment)},
            {QStringLiteral("itemk"), itemk},
            {QStringLiteral("bynuminstallments"), bynuminstallments},
            {QStringLiteral("installments"), installments},
            {QStringLiteral("paymentstartfrom"), DB_startsOn()},
            {QStringLiteral("perinstallment"), QVariant::fromValue(perinstallment)},
            {QStringLiteral("paymentday"), DB_paydaystr()},
            {QStringLiteral("dateLock"), locked ? QVariant(dateLock) : QVariant()}};
}

QString cBillOption::DB_paydaystr() const
{
    // The order is the stored format and must match setDB_paydaystr. A new option gives
    // "1|2|-1|2|1|1": Monday, by day of the month, first week, every 2 weeks, day 1, every month.
    return StoredNumbers::join(
        {payweekday, paymode, weekofmonth, everyweeks, paydayofmonth, everymonths},
        QLatin1Char('|'));
}

bool cBillOption::setDB_paydaystr(const QString& text)
{
    return StoredNumbers::assign(
        text, QLatin1Char('|'),
        {&payweekday, &paymode, &weekofmonth, &everyweeks, &paydayofmonth, &everymonths});
}

QString cBillOption::DB_startsOn() const
{
    return StoredNumbers::join({fromcontractstart, startyears, startmonths, startdays},
                               QLatin1Char('.'));
}

void cBillOption::save()
{
    const QVariant lock = locked ? QVariant(dateLock) : QVariant();
    const QVariant priceValue = QVariant::fromValue(price);
    const QVariant downValue = QVariant::fromValue(downpayment);
    const QVariant perValue = QVariant::fromValue(perinstallment);
    // A key means the row exists: the update, its time stamp and the re-read share one
    // transaction. Without a key the insert at the end runs instead.
    if (!m_billoptionk.isEmpty()) {
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        // Only what was changed, each field on condition that it is as loaded.
        const Db::LoadedRecord loaded =
            m_loaded.isStored() ? m_loaded
                                : Db::LoadedRecord::read(conn, billOptionFields(), m_billoptionk);
        QVariantMap values = fieldValues();
        // An untouched field gets back the value that was read, so it does not count as a change.
        // For example, a Null pay-day rule shows as "1|2|-1|2|1|1"; left alone, it goes back as
        // Null and the default text is not stored.
        for (auto field = values.begin(); field != values.end(); ++field) {
            if (m_shown.contains(field.key()) &&
                Db::sameStored(m_shown.value(field.key()), field.value()))
                field.value() = loaded.value(field.key());
        }
        const int written = loaded.save(conn, values);
        // The time stamp moves only when a field was written; saving an unchanged option leaves it
        // alone.
        if (written > 0)
            Db::updateRecord(conn,
                             QStringLiteral("update [contract type bill options] set "
                                            "updated=now() where billoptionk=?"),
                             {m_billoptionk}, QStringLiteral("payment option"));
        // As stored now, for the next save; read before the commit, so that a saved option is
        // never reported as failed.
        Db::LoadedRecord stored = Db::LoadedRecord::read(conn, billOptionFields(), m_billoptionk);
        tx.commit();
        // The members change only after the commit, so when an earlier step throws they still
        // describe the last state known to be stored, and a retry compares against that.
        m_loaded = std::move(stored);
        m_shown = fieldValues();
        return;
    }
    // The database and contracttypek are written only here; the update path carries neither. Just
    // the new key is kept, so a second save takes the update path, which reads the row itself when
    // m_loaded is not a stored one.
    m_billoptionk = DBCalls::insertkeyed(
        QStringLiteral("insert into [contract type bill options] (db, contracttypek, itemk, "
                       "price, downpayment, bynuminstallments, installments, perinstallment, "
                       "paymentstartfrom, paymentday, datelock) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {DBCalls::gDB(), contracttypek, itemk, priceValue, downValue, bynuminstallments,
         installments, perValue, DB_startsOn(), DB_paydaystr(), lock},
        QStringLiteral("[contract type bill options]"), true, QStringLiteral("billoptionk"));
}

// --- Amounts -------------------------------------------------------------------------------

void cBillOption::recalc(BillOptionEditor* editor, const std::optional<QString>& changedText)
{
    // The editor's change events call back in while this writes its boxes.
    if (!autorecalc || m_recalculating)
        return;
    m_recalculating = true;
    // Runs on every way out, an exception included; a flag left set would make all later calls
    // return at once.
    const auto done = qScopeGuard([this] { m_recalculating = false; });

    // Another control changed the option: a box holding a value that cannot stand shows 0.
    const auto zeroBoxUnlessTyping = [&](Text box) {
        // The box being typed in is recognised by its text being equal to changedText, and is left
        // alone so that the user's typing is not overwritten. Without changedText no box is
        // zeroed.
        if (editor && changedText && *changedText != editor->text(box))
            editor->setText(box, QStringLiteral("0"));
    };

    bool okAllowed = true;
    Currency remaining = price.roundCents();
    if (remaining > Currency()) {
        remaining = (price - downpayment).roundCents();
        lastpayment = remaining;
    }
    // Below zero when the down payment exceeds the price or the price itself is negative. A down
    // payment equal to a positive price leaves exactly 0, which does not block OK.
    if (remaining < Currency()) {
        lastpayment = Currency();
        okAllowed = false;
    }
    if (remaining > Currency()) {
        if (bynuminstallments) {
            if (installments < 1) {
                installments = 0;
                zeroBoxUnlessTyping(Text::NumInstallmentsBox);
            }
            // A count of 0 must not reach instalmentFor, which divides by it.
            perinstallment = installments > 0 ? instalmentFor(remaining, installments) : Currency();
        } else {
            if (perinstallment.roundCents() < Currency()) {
                perinstallment = Currency();
                zeroBoxUnlessTyping(Text::InstallmentValueBox);
            }
            // No instalment is larger than what remains: 500.00 with 300.00 left becomes 300.00,
            // paid once. An amount of 0 skips countFor, which would divide by it, and the count
            // keeps its earlier value.
            perinstallment = std::min(perinstallment.roundCents(), remaining);
            if (perinstallment > Currency())
                installments = countFor(remaining, perinstallment);
        }
        if (editor) {
            const QString amount = currencyText(perinstallment);
            const QString count = QString::number(installments);
            editor->setText(Text::InstallmentAmountLabel, amount);
            editor->setText(Text::NumInstallmentsLabel, count);
            // Only the box of the computed value is written; the other one holds the value the
            // user gave.
            if (bynuminstallments)
                editor->setText(Text::InstallmentValueBox, amount);
            else
                editor->setText(Text::NumInstallmentsBox, count);
        }
        // The last instalment takes up the rounding: 1000.00 in 3 gives 333.34 twice and then
        // 333.32. With an amount of 0 it is the whole remainder.
        lastpayment = remaining - perinstallment * (qint64(installments) - 1);
    } else {
        // Nothing is left to pay in instalments: the editor shows the values as they stood
        // before they become 0.
        if (editor) {
            const QString count = QString::number(installments);
            const QString amount = currencyText(perinstallment);
            editor->setText(Text::NumInstallmentsLabel, count);
            editor->setText(Text::NumInstallmentsBox, count);
            editor->setText(Text::InstallmentAmountLabel, amount);
            editor->setText(Text::InstallmentValueBox, amount);
        }
        perinstallment = Currency();
        installments = 0;
    }
    if (editor) {
        editor->setText(Text::LastPaymentLabel, currencyText(lastpayment));
        editor->setOkAllowed(okAllowed);
        editor->change();
    }
}

// Works in whole cents and needs a positive remainder and a count of at least 1, both of which
// recalc ensures. 300 cents in 4 is exactly 75, an odd number, so the instalment becomes 76 and
// the last one is 72; 1000 cents in 10 stays at 100.
Currency cBillOption::instalmentFor(Currency remaining, qint32 count) const
{
    const qint64 cents = remaining.raw() / kRawPerCent;
    const qint64 whole = cents / count;
    // Up to the next cent, and an exact odd number of cents one cent more, so that the last
    // instalment takes what the others leave; but never so far up that nothing is left for it.
    qint64 each = cents % count != 0 || whole % 2 != 0 ? whole + 1 : whole;
    // With 3 cents in 3, rounding up to 2 would use 4 cents before the last instalment, so it
    // falls back to 1 each. With 2 cents in 5 it falls back to 0 and the last instalment takes
    // both cents.
    if (cents - each * (count - 1) <= 0)
        each = whole;
    return Currency::fromRaw(each * kRawPerCent);
}

// Division rounded up: 1000.00 at 300.00 gives 4, the last being 100.00. The amount must be above
// 0.
qint32 cBillOption::countFor(Currency remaining, Currency amount) const
{
    // The fewest instalments of that amount (the last one smaller) that pay what remains.
    const qint64 count = (remaining.raw() + amount.raw() - 1) / amount.raw();
    // A tiny amount can need more instalments than 32 bits hold: 30,000,000.00 at 0.01 would be
    // 3,000,000,000. The count stops at the largest value instead of wrapping.
    return qint32(std::min<qint64>(count, std::numeric_limits<qint32>::max()));
}

// --- Pay dates -------------------------------------------------------------------------------

void cBillOption::CalculatePaymentSchedule(const QDate& contractStart, QDate& reference)
{
    // An earlier schedule never outlives a recalculation, even one that yields no dates.
    m_schedule.clear();
    if (installments < 1)
        return;
    if (isZeroDate(reference))
        reference = Clock::today();
    // Years and months are added before days, and QDate pulls a missing day back to the month's
    // end: 31 January plus one month is the last day of February. The days are then counted from
    // there, so another order could give another date.
    QDate base = (fromcontractstart != 0 ? contractStart : reference)
                     .addYears(startyears)
                     .addMonths(startmonths);
    // An offset of 1 day, like 0, starts on the base day itself.
    if (startdays != 0)
        base = base.addDays(qint64(startdays) - 1);
    m_schedule.reserve(installments);
    // Only this call passes true, which lets the rule settle on its first date. The loop then
    // works each date out from the one before, so the dates must be built in order; instalment i
    // ends up at index i - 1.
    QDate next = calcNextPaymentDate(base, true);
    m_schedule.append(next);
    for (qint32 i = 2; i <= installments; ++i) {
        next = calcNextPaymentDate(next, false);
        m_schedule.append(next);
    }
}

QDate cBillOption::paymentDate(int instalment) const
{
    if (instalment < 1 || instalment > m_schedule.size())
        return zeroDate();
    return m_schedule[instalment - 1];
}

QDate cBillOption::calcNextPaymentDate(const QDate& date, bool firstInstalment) const
{
    if (!date.isValid())
        return zeroDate();
    QDate next;
    switch (paymode) {
    case kEveryWeeks:
        next = nextEveryWeeks(date, firstInstalment);
        break;
    case kWeekdayOfMonth:
        next = nextWeekdayOfMonth(date, firstInstalment);
        break;
    default:
        next = nextDayOfMonth(date, firstInstalment);
        break;
    }
    // A rule that finds no date gives the same zero date as an invalid input, so callers have one
    // value to test for.
    return next.isValid() ? next : zeroDate();
}

int cBillOption::weekInterval() const
{
    // With an interval of 0 the next pay date would be the same day again and the schedule would
    // stand still.
    return std::max(everyweeks, 1);
}

int cBillOption::monthInterval() const
{
    return std::max(everymonths, 1);
}

// Steps by whole weeks, moves to the pay weekday, then moves on to the locked cycle if there is
// one. The first instalment skips the step and may fall on the given date itself.
QDate cBillOption::nextEveryWeeks(const QDate& date, bool firstInstalment) const
{
    const int interval = weekInterval();
    QDate next = firstInstalment ? date : date.addDays(7 * qint64(interval));
    const int w = weekday(next);
    if (w != payweekday) {
        // The move can go backwards. From a Wednesday (3) to a Monday (1) it is -2 days, which for
        // a first instalment lies before the start, so a week is added.
        next = next.addDays(payweekday - w); // within the same Sunday-to-Saturday week
        if (firstInstalment && next < date)
            next = next.addDays(7);
    }
    if (locked && dateLock.isValid()) {
        // Signed: a lock date after the pay date is the usual case ("from next Friday on").
        const int offCycle = cyclePosition(weeksBetween(dateLock, next), interval);
        // Moves forward only, so a first date is not pulled back before its start. With an
        // interval of 2 and a position of 1, one more week reaches the cycle.
        if (offCycle != 0)
            next = next.addDays(7 * qint64(interval - offCycle));
    }
    return next;
}

QDate cBillOption::nextWeekdayOfMonth(const QDate& date, bool firstInstalment) const
{
    const int interval = monthInterval();
    // Months are handled as one running number, so adding an interval can cross a year's end
    // without special handling.
    int month = monthIndex(date);
    if (!firstInstalment) {
        month += interval;
    } else if (locked && dateLock.isValid()) {
        // Only the first instalment is aligned to the lock; later ones add whole intervals and so
        // stay on the cycle. Just the month of dateLock matters here, not its day.
        const int offCycle = cyclePosition(month - monthIndex(dateLock), interval);
        if (offCycle != 0)
            month += interval - offCycle;
    }
    // The weekday may already have passed in the chosen month: from 20 March, the first Monday of
    // March is gone, so the month one interval later is used. Falling on the given date itself is
    // accepted only for the first instalment.
    QDate next = weekdayInMonth(month);
    // A later date in the locked cycle stays in it, so no lock step follows.
    if (!next.isValid() || next < date || (next == date && !firstInstalment))
        next = weekdayInMonth(month + interval);
    return next;
}

QDate cBillOption::weekdayInMonth(int month) const
{
    return Scheduling::nthWeekdayDate(payweekday, firstOfMonth(month), weekofmonth);
}

QDate cBillOption::nextDayOfMonth(const QDate& date, bool firstInstalment) const
{
    const int interval = monthInterval();
    const int day = paydayofmonth;
    QDate next;
    if (firstInstalment) {
        // Never the base date itself: the first pay day after it.
        const QDate after = date.addDays(1);
        // From 10 March the search starts on the 11th. Pay day 15 is still ahead and gives 15
        // March; pay day 10 has passed, so with an interval of 3 it becomes 10 June.
        next = dayOfMonthAfter(after, day < after.day() ? interval : 0, day);
    } else {
        // From the month the last pay date was meant for, so that a date pulled back to a
        // month's end keeps the interval.
        next = dayOfMonthAfter(date, interval, day);
    }
    if (locked && dateLock.isValid()) {
        // With an interval of 3 and a lock in January the cycle is January, April, July and
        // October. A date in March is at position 2, so it moves 3 - 2 = 1 month on to April.
        // Unlike the weekday rule, this is checked for later instalments too.
        const int offCycle = cyclePosition(monthIndex(next) - monthIndex(dateLock), interval);
        if (offCycle != 0)
            next = dayOfMonthAfter(next, interval - offCycle, day);
    }
    return next;
}

// --- Texts -----------------------------------------------------------------------------------

bool cBillOption::paidInFull() const
{
    // Compared in whole cents, so a difference that rounds away does not count. A price and down
    // payment of 0 also read as paid in full.
    return downpayment.roundCents() == price.roundCents();
}

QString cBillOption::freqDescription() const
{
    if (paidInFull())
        return QStringLiteral("Paid in full");
    QString text;
    switch (paymode) {
    case kEveryWeeks:
        // An interval of 1 or less adds no ordinal: "Every Monday", against "Every 2nd Monday" for
        // 2.
        text = QStringLiteral("Every ") + intervalText(everyweeks) +
               Scheduling::weekdayName(payweekday);
        break;
    case kWeekdayOfMonth:
        text = Scheduling::weekOfMonthName(weekofmonth) + QLatin1Char(' ') +
               Scheduling::weekdayName(payweekday) + QStringLiteral(" of every ") +
               intervalText(everymonths) + QStringLiteral("month");
        break;
    default:
        text = Scheduling::ordinalText(paydayofmonth) + QStringLiteral(" of every ") +
               intervalText(everymonths) + QStringLiteral("month");
        break;
    }
    if (locked) {
        // A weekly cycle depends on the week of the lock date, so the full date is shown; the
        // monthly rules use only its month, so month and year are enough.
        const QString lockText = paymode == kEveryWeeks
                                     ? dateText(dateLock, QStringLiteral("Short Date"))
                                     : dateText(dateLock, QStringLiteral("mmm yyyy"));
        text += QStringLiteral(" (locked to ") + lockText + QLatin1Char(')');
    }
    return text;
}

QString cBillOption::shortDescription() const
{
    const QString total = currencyText(price);
    if (paidInFull())
        return total + QStringLiteral(" paid in full");
    // The text gives the count times the regular instalment, although the last one may differ:
    // 1000.00 in 3 reads as 3 x 333.34. It uses the fields as they stand, so recalc must have run
    // after a change of price, down payment or count.
    return total + QStringLiteral(" : ") + currencyText(downpayment) + QStringLiteral(" down, ") +
           QString::number(installments) + QStringLiteral(" x ") + currencyText(perinstallment) +
           QStringLiteral(" on ") + freqDescription();
}
