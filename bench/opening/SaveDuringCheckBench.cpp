// A save made while the start's check of the whole file still runs, on the large school at
// 10,000 and 50,000 members: the save does not wait for the check. The figures are how long the
// save took from the click to stored (the timed figure) and the longest the event loop stood
// still meanwhile (freeze_ms); untimed, how long the check's copy of the file took (copy_ms: the
// one read of the file, which another program's checkpoint may wait for) and the whole check
// (check_s), the longest of the iterations.
// Second argument 0: the file is in the page cache, as on a start soon after the last; 1: it is
// not, as after the computer started, so the check reads the disk.
#include "bench/opening/OpeningSchools.h"
#include "bench/support/PageCache.h"
#include "core/BackgroundCheck.h"
#include "core/DatabaseCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/WriteGate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

void BM_SaveDuringWholeFileCheck(benchmark::State& state)
{
    const int members = int(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("school.kvd"));
    QFile::copy(OpeningSchools::school(members), file);
    qint64 longestFreeze = 0;
    qint64 longestCopy = 0;
    qint64 longestCheck = 0;
    const bool fromDisk = state.range(1) == 1;
    for (auto _ : state) {
        if (fromDisk) {
            state.PauseTiming();
            for (const QString& part : {file, file + QStringLiteral("-wal")}) {
                if (QFile::exists(part) && !PageCache::drop(part))
                    state.SkipWithError("the school's file could not be dropped from the cache");
            }
            state.ResumeTiming();
        }
        Db::WriteGate gate(file);
        BackgroundCheck check;
        Db::Connection conn;
        conn.open(file, false);
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout,
                         [&] { longestFreeze = std::max(longestFreeze, sinceTurn.restart()); });
        turns.start(1);
        QElapsedTimer checking;
        checking.start();
        std::atomic<qint64> copied = 0;
        check.start(
            file,
            [&](Db::Connection& look) {
                copied = checking.elapsed();
                return DatabaseCheck::damage(look);
            },
            [&gate](const QString& damage) {
                if (damage.isEmpty())
                    gate.pass();
                else
                    gate.shut(damage);
            });
        sinceTurn.restart();
        conn.execNative(QStringLiteral("update members set notes = 'saved' where id = "
                                       "(select min(id) from members)"));
        longestFreeze = std::max(longestFreeze, sinceTurn.elapsed());
        turns.stop();
        state.PauseTiming();
        check.waitUntilEnded();
        longestCheck = std::max(longestCheck, checking.elapsed());
        longestCopy = std::max(longestCopy, copied.load());
        if (!gate.passed())
            state.SkipWithError("the check did not pass");
        state.ResumeTiming();
    }
    state.counters["freeze_ms"] = double(longestFreeze);
    state.counters["copy_ms"] = double(longestCopy);
    state.counters["check_s"] = double(longestCheck) / 1000.0;
}
BENCHMARK(BM_SaveDuringWholeFileCheck)
    ->ArgNames({"members", "from_disk"})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
