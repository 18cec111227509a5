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

// Refuses a clash, saying with what; otherwise writes everything in one transaction and gives
// the new periods their keys. A failure rolls everything back, leaves the schedule as it was
// and says so. True when saved.
bool save(CoverageSchedule& schedule);

} // namespace CoverageSave
