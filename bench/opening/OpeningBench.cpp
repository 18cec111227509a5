// What the look at a school database costs, on the large school at 1,000 and 10,000 members:
// SQLite's quick check of every page alone; the integrity check, which compares every index with
// its rows besides and runs on a thread of its own once the program is in use, with the schema
// and the system variables; and the part a start runs before its first window (the tables it
// reads and writes, the schema, the system variables).
#include "bench/opening/OpeningSchools.h"
#include "bench/support/WindowBenchMain.h"
#include "core/DatabaseCheck.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/QuickCheck.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

using OpeningSchools::school;

void BM_QuickCheck(benchmark::State& state)
{
    const QString& file = school(int(state.range(0)));
    qsizetype problems = 0;
    for (auto _ : state) {
        Db::Connection look;
        look.openToLook(file);
        problems += Db::quickCheck(look).size();
    }
    if (problems != 0)
        state.SkipWithError("the school is not whole");
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_QuickCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpeningCheck(benchmark::State& state)
{
    const QString& file = school(int(state.range(0)));
    try {
        for (auto _ : state)
            DatabaseCheck::require(file);
    } catch (const talvora::Error& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}
BENCHMARK(BM_OpeningCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StartCheck(benchmark::State& state)
{
    const QString& file = school(int(state.range(0)));
    try {
        for (auto _ : state)
            DatabaseCheck::requireForStart(file);
    } catch (const talvora::Error& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}
BENCHMARK(BM_StartCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
