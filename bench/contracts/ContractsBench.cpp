// The upkeep of the days out of contract that every requirement and coverage save runs: purge
// then add on the large school (10,000 members, five years of attendance, 500 requirements,
// 2,000 contracts) when the table is already in line, so nothing changes; over the whole table
// and narrowed to the requirement being saved.
#include "bench/support/LargeSchool.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "scheduling/DaysOutOfContract.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr quint32 kSeed = 20241115;

qint64 daysOut()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT COUNT(*) FROM [days out of contract]"))
        .toLongLong();
}

// The school, written once and opened as the program's connection, its days out of contract
// filled by a first upkeep.
const LargeSchoolKeys& school()
{
    static QTemporaryDir folder;
    static const LargeSchoolKeys keys = [] {
        const QString file = QDir(folder.path()).filePath(QStringLiteral("school.kvd"));
        LargeSchoolKeys written =
            LargeSchool::write(file, LargeSchoolSize::forMembers(10000), kSeed);
        DBCalls::gConn().open(file, false);
        Attendance::purgeDaysOutOfContract(true);
        Attendance::addDaysOutOfContract(true);
        return written;
    }();
    return keys;
}

// The requirement with the most attended days: the dearest save of one requirement.
QString busiestRequirement()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT contractconfigk FROM "
                                     "[Contract Update - All Days in Requirement] "
                                     "GROUP BY contractconfigk ORDER BY COUNT(*) DESC LIMIT 1"))
        .toString();
}

// Arg 0: the whole table, as the upkeep runs without a key; arg 1: narrowed to the busiest
// requirement, as a save of that requirement runs it.
void BM_DaysOutUpkeepWithNothingToChange(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school();
    const QString requirement = state.range(0) == 1 ? busiestRequirement() : QString();
    const qint64 before = daysOut();
    for (auto _ : state) {
        Attendance::purgeDaysOutOfContract(true, requirement);
        Attendance::addDaysOutOfContract(true, requirement);
    }
    if (daysOut() != before)
        state.SkipWithError("the upkeep changed a table that was in line");
    state.counters["attendances"] = double(keys.rows.value(QStringLiteral("Attendance")));
    state.counters["requirements"] = double(keys.rows.value(QStringLiteral("Contract Config")));
    state.counters["contracts"] = double(keys.rows.value(QStringLiteral("Contract")));
    state.counters["days out"] = double(before);
}
BENCHMARK(BM_DaysOutUpkeepWithNothingToChange)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
