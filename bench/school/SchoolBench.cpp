// The large school the other benchmarks run against: how long writing it takes at 1,000, 5,000
// and 10,000 members, and a raw count over what it wrote (the attendance of one location's
// active members), read straight through the SQLite C API.
#include "bench/support/BenchMain.h"
#include "bench/support/LargeSchool.h"
#include "bench/support/SchoolCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <sqlite3.h>

namespace {

constexpr quint32 kSeed = 20241115;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

struct WrittenSchool
{
    QString file;
    LargeSchoolKeys keys;
};

// The school of each size, kept from its writing for the benchmarks that read it.
std::map<int, WrittenSchool>& schools()
{
    static std::map<int, WrittenSchool> written;
    return written;
}

QString fileFor(int members)
{
    return QDir(folder().path()).filePath(QStringLiteral("school%1.kvd").arg(members));
}

void removeSchool(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

void BM_WriteLargeSchool(benchmark::State& state)
{
    const int members = int(state.range(0));
    WrittenSchool written{fileFor(members), {}};
    for (auto _ : state) {
        state.PauseTiming();
        removeSchool(written.file);
        state.ResumeTiming();
        written.keys =
            LargeSchool::write(written.file, LargeSchoolSize::forMembers(members), kSeed);
    }
    for (const QString& table : {QStringLiteral("Attendance"), QStringLiteral("ledger")})
        state.counters[table.toStdString()] = double(written.keys.rows.value(table));
    schools()[members] = written;
}
// One writing of each size: tens of seconds, with no target to hold, where repetitions would
// only make the program run for minutes.
BENCHMARK(BM_WriteLargeSchool)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

const WrittenSchool& school(int members)
{
    auto it = schools().find(members);
    if (it == schools().end()) {
        const QString file = fileFor(members);
        removeSchool(file);
        it = schools()
                 .emplace(
                     members,
                     WrittenSchool{file, SchoolCache::write(
                                             file, LargeSchoolSize::forMembers(members), kSeed)})
                 .first;
    }
    return it->second;
}

void BM_CountLocationAttendanceRaw(benchmark::State& state)
{
    const WrittenSchool& written = school(int(state.range(0)));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(written.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("the school cannot be opened");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM Attendance a JOIN Members m ON m.k = a.member "
                       "WHERE m.dojang = ? AND m.active <> 0",
                       -1, &count, nullptr);
    const QByteArray location = written.keys.locations.value(0).toUtf8();
    sqlite3_bind_text(count, 1, location.constData(), int(location.size()), SQLITE_STATIC);
    qint64 rows = 0;
    for (auto _ : state) {
        if (sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_reset(count);
    }
    state.counters["attendances"] = double(rows);
    sqlite3_finalize(count);
    sqlite3_close(db);
}
BENCHMARK(BM_CountLocationAttendanceRaw)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The counts read the schools the writings leave: in the order they are declared, no size
    // is written twice. A command line or environment that asks for interleaving still wins.
    setenv("BENCHMARK_ENABLE_RANDOM_INTERLEAVING", "false", 0);
    return runBenchmarks(argc, argv);
}
