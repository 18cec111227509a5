// The member browser as the front desk waits for it: the window's own refill of a location of
// 2,000, 5,000 or 10,000 members (query, rows, filter, the expanded members' orders listed
// again, the selection found again) and the first paint of its list, with the same rows read
// by hand through the SQLite C API in the same iteration for the ratio. Target: 300 ms at
// 10,000 members and at most two times the raw query.
#include "bench/support/BrowserRefill.h"
#include "bench/support/ConnectedSchool.h"
#include "members/ui/frmStudents.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One school whose three locations hold about 2,000, 5,000 and 10,000 members.
class BrowserSchool
{
public:
    BrowserSchool() : m_school(size(), 51) {}

    void use() { m_school.use(); }
    QString locationOf(int members) const
    {
        const int index = members <= 2000 ? 0 : members <= 5000 ? 1 : 2;
        return m_school.keys().locations.value(index);
    }

private:
    static LargeSchoolSize size()
    {
        LargeSchoolSize size = LargeSchoolSize::forMembers(17000);
        size.locations = 3;
        size.locationShares = {2, 5, 10};
        return size;
    }

    ConnectedSchool m_school;
};

BrowserSchool& school()
{
    static BrowserSchool instance;
    instance.use();
    return instance;
}

void BM_MemberBrowserRefillAndFirstPaint(benchmark::State& state)
{
    BrowserSchool& s = school();
    const QString location = s.locationOf(int(state.range(0)));
    const std::unique_ptr<frmStudents> window = BrowserRefill::openWithSomeOpen(location);
    BrowserRefill::run(state, *window, location);
}
BENCHMARK(BM_MemberBrowserRefillAndFirstPaint)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
