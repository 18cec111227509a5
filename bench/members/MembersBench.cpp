// The member window on a large school: loading a member and drawing the window the first time,
// filling the Lessons page of a member with 2,000 attendances, and the heap an open window
// holds.
#include "bench/members/MembersSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "members/ui/frmStudent.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kAttendances = 2000;
constexpr int kOpenWindows = 10;

class School
{
public:
    School() : m_school(membersSchool())
    {
        const LargeSchoolKeys& keys = m_school.keys();
        member = keys.busiestMembers.value(0);
        // The busiest member made busier still: one lesson a day for 2,000 days.
        Db::Transaction tx(DBCalls::gConn());
        const qint64 already =
            DBCalls::gConn()
                .scalarNative(QStringLiteral("select count(*) from attendance "
                                             "where member=? and deleted is null"),
                              {member})
                .toLongLong();
        for (qint64 i = already; i < kAttendances; ++i)
            DBCalls::gConn().execNative(
                QStringLiteral("insert into attendance (db, k, member, class, [when]) "
                               "values (?1, ?2, ?3, ?4, ?5)"),
                {keys.siteCode, QStringLiteral("%1.bench%2").arg(keys.siteCode).arg(i), member,
                 keys.classTimes.value(int(i % keys.classTimes.size())),
                 QDateTime(keys.lastDay.addDays(-i), QTime(23, 30))});
        tx.commit();
        DataLinks::reloadlists();
    }

    void use() { m_school.use(); }
    const LargeSchoolKeys& keys() const { return m_school.keys(); }
    QString member;

private:
    ConnectedSchool m_school; // a copy: its busiest member is made busier
};

School& school()
{
    static School instance;
    instance.use();
    return instance;
}

void BM_SetStudentAndFirstPaint(benchmark::State& state)
{
    School& s = school();
    for (auto _ : state) {
        frmStudent window;
        int tab = frmStudent::Personal;
        window.set_student(s.member, QString(), tab, QString());
        window.show();
        QApplication::processEvents(); // the first paint
        benchmark::DoNotOptimize(window.windowTitle());
    }
}
BENCHMARK(BM_SetStudentAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_LessonsPageOf2000Attendances(benchmark::State& state)
{
    School& s = school();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<frmStudent>();
        int tab = frmStudent::Personal;
        window->set_student(s.member, QString(), tab, QString());
        state.ResumeTiming();
        window->selecttab(frmStudent::Lessons);
        rows = window->findChild<GridView*>(QStringLiteral("tlstlessons"))->grid().rowCount();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    if (rows < kAttendances)
        state.SkipWithError("the Lessons page did not list every attendance");
}
// Twenty pages a run: the window made and loaded around each page, untimed, costs seven times the
// page, and filling half a second of pages took 80 windows a run.
BENCHMARK(BM_LessonsPageOf2000Attendances)->Unit(benchmark::kMillisecond)->Iterations(20);

double heapBytesInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd);
}

// What each open member window holds on the heap: ten windows opened on members and shown, the
// heap compared before and after, then closed again. Timed: the ten openings.
void BM_TenMemberWindowsOpenHeap(benchmark::State& state)
{
    School& s = school();
    const QStringList& members = s.keys().busiestMembers;
    {
        // What the first window leaves for all (styles, fonts, icons) is not a window's own.
        frmStudent first;
        int tab = frmStudent::Personal;
        first.set_student(members.value(0), QString(), tab, QString());
        first.show();
        QApplication::processEvents();
    }
    double bytes = 0;
    // Of those: the window made, the member loaded, the window shown and drawn.
    double made = 0, loaded = 0;
    for (auto _ : state) {
        const double before = heapBytesInUse();
        std::vector<std::unique_ptr<frmStudent>> windows;
        for (int i = 0; i < kOpenWindows; ++i) {
            const double start = heapBytesInUse();
            windows.push_back(std::make_unique<frmStudent>());
            const double built = heapBytesInUse();
            int tab = frmStudent::Personal;
            windows.back()->set_student(members.value(i), QString(), tab, QString());
            made += built - start;
            loaded += heapBytesInUse() - built;
            windows.back()->show();
        }
        QApplication::processEvents();
        state.PauseTiming();
        bytes += heapBytesInUse() - before;
        windows.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double windows = double(state.iterations()) * kOpenWindows;
    state.counters["bytes_per_window"] = bytes / windows;
    state.counters["made_bytes"] = made / windows;
    state.counters["loaded_bytes"] = loaded / windows;
}
BENCHMARK(BM_TenMemberWindowsOpenHeap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
