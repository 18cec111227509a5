// The member window on a large school: loading a member and drawing the window the first time,
// and filling the Lessons page of a member with 2,000 attendances.
#include "bench/support/ConnectedSchool.h"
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

namespace {

constexpr int kAttendances = 2000;

class School
{
public:
    School() : m_school(LargeSchoolSize{}, 21)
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
    QString member;

private:
    ConnectedSchool m_school;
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
BENCHMARK(BM_LessonsPageOf2000Attendances)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
