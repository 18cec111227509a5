// On the large school (10,000 members, five years of attendance, a ladder of Bronze 5, Silver 12
// and Gold 20 points over 90 days in each art), on its last day: a member's rating in one art,
// worked out after every tick, and the ratings of every member of one art, as the nightly run
// does for each art. Both write the same rows on every call after the first, made untimed.
#include "bench/support/BenchMain.h"
#include "bench/support/ConnectedSchool.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "schedule/Ratings.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr quint32 kSeed = 20241115;

ConnectedSchool& school()
{
    static ConnectedSchool s(LargeSchoolSize::forMembers(10000), kSeed);
    s.use();
    Clock::setFixed(QDateTime(s.keys().lastDay, QTime(20, 0)));
    return s;
}

qint64 scalar(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

void BM_MemberRatingsOneArt(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school().keys();
    const QString art = keys.arts.value(0);
    // The busiest member who trains in the art.
    QString member;
    for (const QString& m : keys.busiestMembers) {
        if (scalar(QStringLiteral("SELECT count(*) FROM [student art] WHERE memberk = ? AND "
                                  "artk = ?"),
                   {m, art}) > 0) {
            member = m;
            break;
        }
    }
    if (member.isEmpty()) {
        state.SkipWithError("none of the busiest members trains in the first art");
        return;
    }
    Attendance::updateMemberRatings(art, member, false);
    for (auto _ : state)
        Attendance::updateMemberRatings(art, member, false);
    state.counters["rated"] = double(
        scalar(QStringLiteral("SELECT count(*) FROM [student art] WHERE memberk = ? AND artk = ? "
                              "AND ratingk IS NOT NULL"),
               {member, art}));
}
BENCHMARK(BM_MemberRatingsOneArt)->Unit(benchmark::kMillisecond);

void BM_ArtRatingsOneArt(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school().keys();
    const QString art = keys.arts.value(0);
    Attendance::updateArtRatings(art, false);
    for (auto _ : state)
        Attendance::updateArtRatings(art, false);
    state.counters["members in art"] =
        double(scalar(QStringLiteral("SELECT count(*) FROM [student art] WHERE artk = ?"), {art}));
    state.counters["rated"] = double(scalar(QStringLiteral("SELECT count(*) FROM [student art] "
                                                           "WHERE artk = ? AND ratingk IS NOT "
                                                           "NULL"),
                                            {art}));
}
BENCHMARK(BM_ArtRatingsOneArt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchMain::Arguments arguments(argc, argv);
    BenchMain::begin(arguments);
    QCoreApplication app(arguments.count, arguments.values());
    return BenchMain::runSpecified(arguments);
}
