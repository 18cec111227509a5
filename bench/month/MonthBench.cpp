// The month attendance window loading a month, as the instructor waits for it after choosing a
// class or a month: the attendance matrix, the month's payments and orders, the lesson columns,
// the rows with their ticks, and the cancelled lessons and tag days. One location and art hold
// the members and one class the lessons: 200 members × about 30 lessons (target 150 ms) and
// 2,000 × about 130 (target 1.5 s, which a search quadratic in either would miss).
#include "bench/support/ConnectedSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ui/frmMonth.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Weekly class times of the one class: each gives four or five lessons a month.
LargeSchoolSize monthSize(int members, int classTimes)
{
    LargeSchoolSize size = LargeSchoolSize::forMembers(members);
    size.locations = 1;
    size.arts = 1;
    size.classesPerLocationArt = 1;
    size.classTimesPerClass = classTimes;
    size.lessonsPerWeek = 1.5;
    size.requirements = 0;
    size.contracts = 0;
    return size;
}

ConnectedSchool& school(int members)
{
    static std::map<int, std::unique_ptr<ConnectedSchool>> schools;
    auto& slot = schools[members];
    if (!slot)
        slot = std::make_unique<ConnectedSchool>(
            members <= 200 ? monthSize(200, 7) : monthSize(2000, 30), 66);
    slot->use();
    return *slot;
}

void BM_MonthReload(benchmark::State& state)
{
    ConnectedSchool& s = school(int(state.range(0)));
    auto window = std::make_unique<frmMonth>();
    // The month read in one piece, as the target speaks of it.
    window->setFillsWhole(true);
    window->resize(1200, 700);
    window->show();
    window->setart(s.keys().arts.value(0));
    window->setdojang(s.keys().locations.value(0));
    window->setmonth(QDate(2026, 6, 15));
    window->timeclick();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        window->reloadstudents();
        QCoreApplication::processEvents();
    }

    const Grid& grid = window->grid();
    state.counters["rows"] = double(grid.topRowCount());
    state.counters["lessons"] =
        double(grid.allLevels().columnCount() - window->fixedcols); // with the separators
    state.counters["attending"] = double(window->studentcount);
    if (grid.topRowCount() < state.range(0) / 2 || window->studentcount == 0)
        state.SkipWithError("the month does not list the location's members and their ticks");
}

} // namespace

BENCHMARK(BM_MonthReload)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] { Attendance::registerMonthQueries(); });
}
