// What the look at a school database costs before the program opens it for writing, on the
// large school: SQLite's quick check of every page alone, and the whole check with the schema
// and the system variables, at 1,000 and 10,000 members.
#include "bench/support/BenchMain.h"
#include "bench/support/LargeSchool.h"
#include "core/DatabaseCheck.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/QuickCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr quint32 kSeed = 20241115;

// The school of each size, written once for the benchmarks that read it.
const QString& school(int members)
{
    static QTemporaryDir folder;
    static std::map<int, QString> written;
    auto it = written.find(members);
    if (it == written.end()) {
        const QString file =
            QDir(folder.path()).filePath(QStringLiteral("school%1.kvd").arg(members));
        LargeSchool::write(file, LargeSchoolSize::forMembers(members), kSeed);
        it = written.emplace(members, file).first;
    }
    return it->second;
}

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

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
