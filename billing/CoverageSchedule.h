// One signed contract as the coverage editor holds it while the office changes it: the periods
// it covers and its payments not charged yet, with what the editor shows of the contract and
// what the change dialog reads. Nothing here is written before the save (CoverageSave).
#pragma once

#include "platform/db/Currency.h"

namespace Db {
class Recordset;
}

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct CoveragePeriod
{
    QString coveragek; // empty for a period not stored yet
    QDate startdate;
    QDate enddate; // the last covered day
    // Removed or merged away since loading; kept so that list indexes stay stable.
    bool deleted = false;
    // The dates as read from the file, the conditions of their save; Null for a new period.
    QVariant loadedStart{};
    QVariant loadedEnd{};

    bool holds(const QDate& day) const { return !deleted && startdate <= day && day <= enddate; }
};

struct PendingPayment
{
    QDate chargeon;
    Db::Currency amount;
    QString description; // "Down Payment", or an instalment text led by its number
    QString recordAs;    // the fee the charge is raised as
    // The stored row: its id (Null for a payment not stored yet) and its due day, amount,
    // description and fee as read, the conditions of its save.
    QVariant id{};
    QVariantList loaded{};
};

class CoverageSchedule
{
public:
    // Reads the contract, its covered members, periods and uncharged payments. False when the
    // contract, its payer or its requirement is missing: the schedule is then left empty.
    bool load(const QString& contractKey);

    // A live period holds the day.
    bool covers(const QDate& day) const;
    int livePeriodCount() const;

    // The days the calendar shows: from the span of the live periods and the payments, four
    // days more on each side, the start taken back to the day before the week it falls in.
    struct Range
    {
        QDate first;
        QDate last;
    };
    Range displayedRange(Qt::DayOfWeek firstDayOfWeek) const;

    // The day of a date field of the current row; invalid for Null.
    static QDate dayIn(const Db::Recordset& row, const QString& field);

    // The number a description begins with, rounded halves to even ("3rd Instalment" 3); 0
    // when it begins with none.
    static int leadingNumber(const QString& description);

    QString contractk;
    QString billtok;
    QString payername;
    QString contractconfigk;
    QString billitemk; // the fee new payments are raised as
    QString caption;   // "requirement (contract type)"
    QStringList members;
    QDate requirementFrom;
    QDate requirementTo; // invalid: the requirement has no end
    QList<CoveragePeriod> periods;
    QList<PendingPayment> payments;
    // The pending payments as stored when loaded or last saved: a row among them that
    // `payments` no longer holds is deleted by the save.
    QList<PendingPayment> storedPayments;

    // What the change dialog is handed: the day a command starts from (invalid: cancelled),
    // and the first pending payment due on or after the clicked day with what remains to pay.
    QDate pickdate;
    int firstinstalment = 0; // on loading: the lowest instalment number pending
    int firstpayindex = -1;  // -1: none
    Db::Currency firstpayamount;
    Db::Currency remaining;
};
