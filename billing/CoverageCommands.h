// The period commands of the coverage editor, worked on the schedule in memory: adding,
// delaying, moving, stretching, cutting and deleting coverage, joining periods that meet, and
// putting a re-planned run of payments in place of the pending ones. Nothing is written here;
// the editor's OK saves (CoverageSave).
#pragma once

#include "billing/CoverageSchedule.h"

#include <QDate>
#include <QList>

namespace CoverageCommands {

// The first pending payment due on the day or later (`firstpayindex`, -1 for none), its
// amount and instalment number, and the total due from it on (`remaining`). With no payment
// due from the day on, the amount and number keep their earlier values.
void findFirstPayment(CoverageSchedule& schedule, const QDate& day);

// The number new instalments are described from (the first is this + 1): a re-plan takes over
// the number of the first payment it replaces, a plan appended after every pending payment
// follows the last of them.
int numberBase(const CoverageSchedule& schedule);

// The first live period that holds the day; -1 for none.
int periodOf(const CoverageSchedule& schedule, const QDate& day);
bool livePeriodStartsOn(const CoverageSchedule& schedule, const QDate& day);
bool livePeriodEndsOn(const CoverageSchedule& schedule, const QDate& day);

// Joins live periods that overlap or touch until no two do. A stored period keeps its row and
// takes the joined days; a new one is dropped in its favour. True when any period changed.
bool merge(CoverageSchedule& schedule);

// Each command below merges after its change and answers whether the periods changed.

// A new period from `first` through `last`.
bool addCover(CoverageSchedule& schedule, const QDate& first, const QDate& last);
// The covered days from `from` on restart on `to`, as many as before: the period holding
// `from` (not on its first day) ends the day before, and a new one carries the rest.
// Nothing moves when `to` is not after `from`.
bool delayCover(CoverageSchedule& schedule, const QDate& from, const QDate& to);
// The period starts on `newStart` and keeps its length.
bool moveCover(CoverageSchedule& schedule, int period, const QDate& newStart);
// The period reaches back or forward to the day; a day inside it changes nothing.
bool stretchCover(CoverageSchedule& schedule, int period, const QDate& day);
// The period holding the day starts (or ends) on it.
bool cutStart(CoverageSchedule& schedule, const QDate& day);
bool cutEnd(CoverageSchedule& schedule, const QDate& day);
// Removes the period; refused (false) when it is the last live one.
bool deletePeriod(CoverageSchedule& schedule, int period);

// The plan takes the place of the pending payments from `firstpayindex` on, or follows them
// all when there is none; its payments take over the stored rows of those they replace, in
// order. A row without its fee is raised as the contract's.
void replacePayments(CoverageSchedule& schedule, const QList<PendingPayment>& plan);

} // namespace CoverageCommands
