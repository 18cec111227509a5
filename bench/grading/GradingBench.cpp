// On the large school, on its last day: the member browser's promotion pass over every member
// of one art, as "recommend" runs it: the belts read once, then each member checked against the
// next belt of the art with the verdict recorded, all in one transaction. The belts ask for a
// tenth of their points, so that the pass finds members due and records them.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "core/DBCalls.h"
#include "grading/GradingQueries.h"
#include "grading/cpromo.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kSeed = 20241115;

struct Member
{
    QString key;
    QString belt;
    QDateTime graded;
};

ConnectedSchool& school(int members)
{
    static std::map<int, std::unique_ptr<ConnectedSchool>> schools;
    auto& s = schools[members];
    if (!s) {
        s = std::make_unique<ConnectedSchool>(LargeSchoolSize::forMembers(members), kSeed);
        // The ladder asks for more points than the school's members attend between gradings;
        // with a tenth of them a share of every art is due, as before a grading day.
        DBCalls::gConn().execNative(QStringLiteral("UPDATE belts SET points = points / 10"));
    }
    s->use();
    Clock::setFixed(QDateTime(s->keys().lastDay, QTime(20, 0)));
    return *s;
}

// Every member of the art with the belt and day of their latest grading in it, as the member
// browser's rows carry them.
std::vector<Member> membersOf(const QString& art)
{
    std::vector<Member> members;
    const auto rs = DBCalls::gConn().openNative(
        QStringLiteral("SELECT sa.memberk, g.result, max(g.[when]) AS graded FROM [student art] sa "
                       "LEFT JOIN gradings g ON g.[membership number] = sa.memberk AND g.artk = "
                       "sa.artk AND g.deleted IS NULL AND g.result IS NOT NULL WHERE sa.artk = ? "
                       "GROUP BY sa.memberk"),
        {art});
    for (; !rs->eof(); rs->moveNext())
        members.push_back({rs->text(QStringLiteral("memberk")),
                           rs->textOr(QStringLiteral("result"), QString()),
                           rs->dateValue(QStringLiteral("graded"))});
    return members;
}

void BM_PromotionPassOneArt(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const std::vector<Member> members = membersOf(keys.arts.value(0));
    cpromo check;
    int due = 0;
    for (auto _ : state) {
        due = 0;
        check.reload();
        Db::Transaction tx(DBCalls::gConn());
        for (const Member& m : members)
            due += check.checkperson(m.key, keys.arts.value(0), m.belt, m.graded, 30, true) ? 1 : 0;
        tx.commit();
    }
    state.counters["members in art"] = double(members.size());
    state.counters["with a belt"] = double(std::count_if(
        members.begin(), members.end(), [](const Member& m) { return !m.belt.isEmpty(); }));
    state.counters["due"] = double(due);
    if (due == 0)
        state.SkipWithError("nobody was found due");
}
BENCHMARK(BM_PromotionPassOneArt)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace

// The events window's benchmark makes windows, so all run in a window program.
int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] { Grading::registerQueries(); });
}
