/*
 * Edits the coverage periods and pending payments of a CoverageSchedule in memory. The period
 * commands change or append an entry and then run merge, which leaves no two live periods
 * overlapping or touching. Entries are marked deleted rather than taken out of the list, so period
 * indexes stay valid and a save can still find the stored rows to remove. For payments,
 * findFirstPayment comes first: numberBase and replacePayments both work from the firstpayindex it
 * sets.
 */
#include "billing/CoverageCommands.h"

#include <algorithm>

namespace CoverageCommands {
namespace {

// The one-day allowance makes neighbours meet: 1-10 May and 11-20 May join because 10 May is not
// before 11 May less a day, while 1-9 May and 11-20 May stay apart.
bool meet(const CoveragePeriod& a, const CoveragePeriod& b)
{
    return a.enddate >= b.startdate.addDays(-1) && b.enddate >= a.startdate.addDays(-1);
}

// One pairwise pass; a period joined into a later one stops taking part.
bool mergePass(QList<CoveragePeriod>& periods)
{
    bool changed = false;
    for (int i = 0; i < periods.size(); ++i) {
        for (int j = i + 1; j < periods.size() && !periods[i].deleted; ++j) {
            CoveragePeriod& a = periods[i];
            CoveragePeriod& b = periods[j];
            if (b.deleted || !meet(a, b))
                continue;
            // Both ends are worked out before either period is written, since kept is one of the
            // two being compared.
            const QDate first = std::min(a.startdate, b.startdate);
            const QDate last = std::max(a.enddate, b.enddate);
            // The earlier entry is kept unless it has no key. When both are stored, the later one
            // is marked deleted and its row goes at the next save; when both are new, the later
            // one is kept.
            CoveragePeriod& kept = a.coveragek.isEmpty() ? b : a;
            CoveragePeriod& dropped = a.coveragek.isEmpty() ? a : b;
            kept.startdate = first;
            kept.enddate = last;
            dropped.deleted = true;
            changed = true;
        }
    }
    return changed;
}

bool isLive(const CoverageSchedule& schedule, int period)
{
    return period >= 0 && period < schedule.periods.size() && !schedule.periods[period].deleted;
}

} // namespace

void findFirstPayment(CoverageSchedule& schedule, const QDate& day)
{
    schedule.remaining = Db::Currency();
    schedule.firstpayindex = -1;
    for (int i = 0; i < schedule.payments.size(); ++i) {
        const PendingPayment& payment = schedule.payments.at(i);
        if (payment.chargeon < day)
            continue;
        // Only the first match in list order sets the index, amount and number, while every
        // payment due on the day or later adds to remaining.
        if (schedule.firstpayindex == -1) {
            schedule.firstpayindex = i;
            schedule.firstpayamount = payment.amount;
            schedule.firstinstalment = CoverageSchedule::leadingNumber(payment.description);
        }
        schedule.remaining += payment.amount;
    }
}

int numberBase(const CoverageSchedule& schedule)
{
    // Replacing from instalment 3 gives 2, so the new run starts at 3 again. The floor of 0 keeps
    // a first payment numbered 0 from giving -1.
    if (schedule.firstpayindex >= 0)
        return std::max(schedule.firstinstalment - 1, 0);
    if (schedule.payments.isEmpty())
        return schedule.firstinstalment;
    int highest = 0;
    for (const PendingPayment& payment : schedule.payments)
        highest = std::max(highest, CoverageSchedule::leadingNumber(payment.description));
    return highest;
}

int periodOf(const CoverageSchedule& schedule, const QDate& day)
{
    for (int i = 0; i < schedule.periods.size(); ++i) {
        if (schedule.periods.at(i).holds(day))
            return i;
    }
    return -1;
}

bool livePeriodStartsOn(const CoverageSchedule& schedule, const QDate& day)
{
    return std::any_of(schedule.periods.cbegin(), schedule.periods.cend(),
                       [&](const CoveragePeriod& p) { return !p.deleted && p.startdate == day; });
}

bool livePeriodEndsOn(const CoverageSchedule& schedule, const QDate& day)
{
    return std::any_of(schedule.periods.cbegin(), schedule.periods.cend(),
                       [&](const CoveragePeriod& p) { return !p.deleted && p.enddate == day; });
}

bool merge(CoverageSchedule& schedule)
{
    // One pass can leave a joined period meeting an earlier one; passes go on until none do.
    bool changed = false;
    // This ends because each pass that reports a change has marked at least one more period
    // deleted.
    while (mergePass(schedule.periods))
        changed = true;
    return changed;
}

bool addCover(CoverageSchedule& schedule, const QDate& first, const QDate& last)
{
    schedule.periods.append({QString(), first, last});
    merge(schedule);
    return true;
}

bool delayCover(CoverageSchedule& schedule, const QDate& from, const QDate& to)
{
    if (to <= from)
        return false;
    // Delaying from 11 to 21 November within 1-30 November gives a shift of 10: the old period
    // ends on 10 November and the new one runs from 21 November to 10 December, 20 days as before.
    const qint64 shift = from.daysTo(to);
    bool changed = false;
    for (CoveragePeriod& period : schedule.periods) {
        if (period.deleted || !(period.startdate < from && from <= period.enddate))
            continue;
        // The old end is copied before it is cut, as the new period is reckoned from it.
        const QDate end = period.enddate;
        period.enddate = from.addDays(-1);
        schedule.periods.append({QString(), to, end.addDays(shift)});
        changed = true;
        // The append may move the list's storage, which would leave the loop's iterators and the
        // period reference dangling, so the loop has to stop here.
        break;
    }
    // merge stands on the left so that it runs whatever the flag says; the other way round, a true
    // flag would skip it.
    return merge(schedule) || changed;
}

bool moveCover(CoverageSchedule& schedule, int period, const QDate& newStart)
{
    if (!isLive(schedule, period))
        return false;
    CoveragePeriod& moved = schedule.periods[period];
    // Moving 1-30 November to start on 5 November shifts both ends by 4 days, so it ends on 4
    // December.
    const qint64 shift = moved.startdate.daysTo(newStart);
    moved.startdate = newStart;
    moved.enddate = moved.enddate.addDays(shift);
    return merge(schedule) || shift != 0;
}

bool stretchCover(CoverageSchedule& schedule, int period, const QDate& day)
{
    if (!isLive(schedule, period))
        return false;
    CoveragePeriod& stretched = schedule.periods[period];
    if (day < stretched.startdate)
        stretched.startdate = day;
    else if (day <= stretched.enddate)
        return false;
    else
        stretched.enddate = day;
    merge(schedule);
    return true;
}

namespace {

bool cutAt(CoverageSchedule& schedule, const QDate& day, QDate CoveragePeriod::*edge)
{
    // The day lies within the period found, so setting either edge to it cannot put the start
    // after the end.
    const int period = periodOf(schedule, day);
    if (period < 0)
        return false;
    QDate& moved = schedule.periods[period].*edge;
    const bool cut = moved != day;
    moved = day;
    return merge(schedule) || cut;
}

} // namespace

bool cutStart(CoverageSchedule& schedule, const QDate& day)
{
    return cutAt(schedule, day, &CoveragePeriod::startdate);
}

bool cutEnd(CoverageSchedule& schedule, const QDate& day)
{
    return cutAt(schedule, day, &CoveragePeriod::enddate);
}

bool deletePeriod(CoverageSchedule& schedule, int period)
{
    if (!isLive(schedule, period) || schedule.livePeriodCount() < 2)
        return false;
    schedule.periods[period].deleted = true;
    merge(schedule);
    return true;
}

void replacePayments(CoverageSchedule& schedule, const QList<PendingPayment>& plan)
{
    QList<PendingPayment> replaced;
    // Everything from firstpayindex to the end of the list goes, whatever its due day, so the list
    // has to be in due-day order for this to take only the payments findFirstPayment counted.
    if (schedule.firstpayindex >= 0 && schedule.firstpayindex < schedule.payments.size()) {
        replaced = schedule.payments.mid(schedule.firstpayindex);
        schedule.payments.erase(schedule.payments.begin() + schedule.firstpayindex,
                                schedule.payments.end());
    }
    // With four payments replaced by three, the fourth row is in no listed payment any more, and
    // the save deletes it; with five, the last has a null id and is inserted.
    for (qsizetype i = 0; i < plan.size(); ++i) {
        PendingPayment payment = plan.at(i);
        if (payment.recordAs.isEmpty())
            payment.recordAs = schedule.billitemk;
        // Each new payment takes the row of the one it replaces, in turn, so that the save
        // writes only what the plan changed.
        payment.id = i < replaced.size() ? replaced.at(i).id : QVariant();
        payment.loaded = i < replaced.size() ? replaced.at(i).loaded : QVariantList();
        schedule.payments.append(payment);
    }
}

} // namespace CoverageCommands
