// Saving the coverage editor's changes: no live period may share a day with the coverage of
// another live contract of the same requirement; then the contract's periods and uncharged
// payments are written and the days out of contract brought in line, all or nothing.
#pragma once

#include <QDate>
#include <optional>

class CoverageSchedule;

namespace CoverageSave {

// The first stored period of another live contract of the requirement that shares a day
// with a live period of the schedule (both ends count).
struct Clash
{
    QDate startdate;
    QDate enddate;
};
std::optional<Clash> findClash(const CoverageSchedule& schedule);

// What a save came to. Stale: a period or a payment was changed, charged or deleted elsewhere
// since it was loaded, so another try would be refused the same way; the editor shows the
// contract as stored.
enum class Outcome
{
    Saved,
    NotSaved,
    Stale
};

// Refuses a clash, saying with what; otherwise writes everything in one transaction and gives
// the new periods and payments their keys. A stored period or payment is written only in what
// changed here, each on condition that it is as loaded; a payment charged meanwhile refuses
// the save by name. A failure or refusal rolls everything back, leaves the schedule as it was
// and says so.
Outcome trySave(CoverageSchedule& schedule);
// True when saved.
inline bool save(CoverageSchedule& schedule)
{
    return trySave(schedule) == Outcome::Saved;
}

} // namespace CoverageSave
