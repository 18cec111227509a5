// A record's save on a disk whose every flush takes 10 ms more, on the large school at 10,000
// and 50,000 members: the desk waits for the flushes of its own thread only (the connection's
// first save among them), the log's copy into the file flushes on the copy's thread. Timed from the
// save to stored, as the desk waits for it; the copy of each save's log ends, untimed, before the
// next, as between a desk's saves.
#include "bench/opening/OpeningSchools.h"
#include "bench/support/WindowBenchMain.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr std::chrono::milliseconds kFlush{10};

void BM_SaveOnASlowDisk(benchmark::State& state)
{
    const int members = int(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("school.kvd"));
    QFile::copy(OpeningSchools::school(members), file);
    Db::Connection conn;
    conn.open(file, false);
    const qint64 member =
        conn.scalarNative(QStringLiteral("select min(id) from members")).toLongLong();
    FlushCounter::setDelay(kFlush);
    int saves = 0;
    int deskFlushes = 0;
    int mostDeskFlushes = 0;
    int allFlushes = 0;
    int firstDeskFlushes = -1;
    for (auto _ : state) {
        const int deskBefore = FlushCounter::onThisThread();
        const int allBefore = FlushCounter::inAll();
        {
            Db::Transaction transaction(conn);
            conn.execNative(QStringLiteral("update members set notes = ? where id = ?"),
                            {QStringLiteral("saved %1").arg(saves), member});
            transaction.commit();
        }
        state.PauseTiming();
        const int desk = FlushCounter::onThisThread() - deskBefore;
        conn.checkpointsApart();
        deskFlushes += desk;
        if (firstDeskFlushes < 0)
            firstDeskFlushes = desk;
        mostDeskFlushes = std::max(mostDeskFlushes, desk);
        allFlushes += FlushCounter::inAll() - allBefore;
        ++saves;
        state.ResumeTiming();
    }
    FlushCounter::setDelay({});
    state.counters["desk_flushes"] = double(deskFlushes) / saves;
    state.counters["most_desk_flushes"] = mostDeskFlushes;
    state.counters["first_desk_flushes"] = firstDeskFlushes;
    state.counters["all_flushes"] = double(allFlushes) / saves;
    state.counters["copy_flushes"] = double(allFlushes - deskFlushes) / saves;
    state.counters["flush_ms"] = double(kFlush.count());
}
BENCHMARK(BM_SaveOnASlowDisk)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
