// A payment option of a contract type: price, down payment and instalments, when the first
// instalment period begins and the rule that places each pay date; loaded from and saved to
// [contract type bill options], with the pay dates of a contract and the texts that name it.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class BillOptionEditor;

class cBillOption
{
public:
    // paymode
    static constexpr qint32 kEveryWeeks = 0;     // every `everyweeks` weeks on `payweekday`
    static constexpr qint32 kWeekdayOfMonth = 1; // `payweekday` of week `weekofmonth`
    static constexpr qint32 kDayOfMonth = 2;     // day `paydayofmonth` (also any other mode)

    QString contracttypek;
    QString itemk; // the fee the charges are recorded as
    Db::Currency price;
    qint32 startyears = 0;
    qint32 startmonths = 0;
    qint32 startdays = 0;
    Db::Currency downpayment;
    bool bynuminstallments = true; // the count is given and the amount computed
    qint32 installments = 12;
    Db::Currency perinstallment; // each instalment but the last
    qint32 payweekday = 1;       // 0 Sunday .. 6 Saturday
    qint32 paymode = kDayOfMonth;
    qint32 everyweeks = 2;    // below 1 counts as 1
    qint32 weekofmonth = -1;  // -1 first .. -4 fourth, -5 last
    qint32 paydayofmonth = 1; // 1 .. 31
    qint32 everymonths = 1;   // below 1 counts as 1
    Db::Currency lastpayment; // computed by recalc, never stored
    bool locked = false;      // the pay dates keep to the cycle through dateLock
    QDate dateLock;
    bool autorecalc = true;       // recalc does nothing while false
    qint32 fromcontractstart = 0; // non-zero: the start offset counts from the contract start

    cBillOption();

    // Empty until the option has been loaded or inserted.
    const QString& billoptionk() const { return m_billoptionk; }
    // Keeps the key and loads its row (contracttypek is the caller's). A key with no row leaves
    // every field as it was. A database error reaches the caller.
    void setBilloptionk(const QString& key);

    // "payweekday|paymode|weekofmonth|everyweeks|paydayofmonth|everymonths".
    QString DB_paydaystr() const;
    // Assigns the six fields in that order. False when a part is missing or not a whole number:
    // the fields before it are set, the rest keep their values.
    [[nodiscard]] bool setDB_paydaystr(const QString& text);
    // "fromcontractstart.startyears.startmonths.startdays".
    QString DB_startsOn() const;

    // Updates the row when the key is set, else inserts one and keeps its new key. A database
    // error reaches the caller and changes nothing.
    void save();

    // Recomputes the instalment amount (count given) or count (amount given) and the last
    // instalment, in whole cents, and shows them in the editor when one is given.
    // `changedText` is the text of the editor control whose change led to the call.
    void recalc(BillOptionEditor* editor = nullptr,
                const std::optional<QString>& changedText = std::nullopt);

    // The pay dates of all instalments, kept for paymentDate. A zero reference date becomes
    // today and is handed back. Fewer than one instalment leaves no schedule.
    void CalculatePaymentSchedule(const QDate& contractStart, QDate& reference);
    // Instalment i (from 1) of the last schedule; the zero date outside it.
    QDate paymentDate(int instalment) const;
    // The pay date after `date` by the pay-day rule; the first instalment may fall on `date`
    // itself (except by day of the month).
    QDate calcNextPaymentDate(const QDate& date, bool firstInstalment) const;

    // "Every 2nd Monday", "Last Friday of every 3rd month (locked to Mar 2024)", "Paid in full".
    QString freqDescription() const;
    // "$1,200.00 : $200.00 down, 10 x $100.00 on 1st of every month", "$500.00 paid in full".
    QString shortDescription() const;

private:
    bool paidInFull() const;
    int weekInterval() const;
    int monthInterval() const;
    Db::Currency instalmentFor(Db::Currency remaining, qint32 count) const;
    qint32 countFor(Db::Currency remaining, Db::Currency amount) const;
    QDate nextEveryWeeks(const QDate& date, bool firstInstalment) const;
    QDate nextWeekdayOfMonth(const QDate& date, bool firstInstalment) const;
    QDate nextDayOfMonth(const QDate& date, bool firstInstalment) const;
    QDate weekdayInMonth(int monthIndex) const;

    QString m_billoptionk;
    // The fields as the save would store them.
    QVariantMap fieldValues() const;

    // The stored option's fields as read: the conditions of its save.
    Db::LoadedRecord m_loaded;
    // fieldValues() once loaded or saved: a field still holding its value there was not
    // touched, and keeps what is stored (a Null rule the option shows by its defaults).
    QVariantMap m_shown;
    bool m_recalculating = false;
    QList<QDate> m_schedule;
};
