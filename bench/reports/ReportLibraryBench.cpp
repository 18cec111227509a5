// The report library of a school with 50 folders, 500 reports (one in twenty reading the
// attendance matrix) and 2,000 offers of a report on a window kind: the window reading its whole
// tree again, every level, with the open folders and the current row kept.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "platform/grid/Grid.h"
#include "reports/ui/frmReports.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr quint32 kLibrarySeed = 20241115;

ConnectedSchool& librarySchool()
{
    static std::unique_ptr<ConnectedSchool> held;
    if (!held)
        held = std::make_unique<ConnectedSchool>(LargeSchoolSize::forMembers(500), kLibrarySeed);
    held->use();
    return *held;
}

void BM_ReportLibraryRefill(benchmark::State& state)
{
    const LargeSchoolKeys& keys = librarySchool().keys();
    frmReports window;
    Grid& grid = window.grid();
    for (int i = 0; i < grid.topRowCount(); ++i)
        grid.setExpanded(grid.topRow(i), true);
    grid.setCurrentRow(grid.rowCount() - 1);
    for (auto _ : state) {
        window.refill_reports();
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.counters["rows"] = double(grid.rowCount());
    state.counters["offers"] = double(keys.rows.value(QStringLiteral("reportwindows")));
}
BENCHMARK(BM_ReportLibraryRefill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
