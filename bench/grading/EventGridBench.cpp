// The grading events window loading an event into its member grid, as the instructor waits for
// it after choosing the event: the requirement columns, then one row per entrant with the grade
// held, the result, the venue and a tick per requirement. The large school's gradings belong to
// no event, so one event is added with 300 entrants of one art and 20 requirements, each entrant
// with a submission for every requirement (target 150 ms, as the month window).
#include "bench/support/ConnectedSchool.h"
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "grading/ui/frmEvent.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kEntrants = 300;
constexpr int kRequirements = 20;
const QDateTime kEventDay(QDate(2026, 6, 20), QTime(10, 0));

// The event's key, written once into the open school.
QString gradedEvent(const LargeSchoolKeys& keys)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    conn.execNative(QStringLiteral("INSERT INTO [grading calendar] (db, k, Description, Venue, "
                                   "[date and time], duration) VALUES (?, ?, 'Summer grading', "
                                   "'Main hall', ?, 120)"),
                    {keys.siteCode, QStringLiteral("BENCH.event"), kEventDay});
    for (int r = 0; r < kRequirements; ++r)
        conn.execNative(QStringLiteral("INSERT INTO [grading requirements] (db, k, name, [type], "
                                       "[order], grading, width) VALUES (?, ?, ?, 'cbox', ?, "
                                       "'BENCH.event', NULL)"),
                        {keys.siteCode, QStringLiteral("BENCH.req%1").arg(r),
                         QStringLiteral("Item %1").arg(r + 1), r});
    const QString art = keys.arts.value(0);
    const auto members =
        conn.openNative(QStringLiteral("SELECT memberk FROM [student art] WHERE artk = ? LIMIT ?"),
                        {art, kEntrants});
    int n = 0;
    for (; !members->eof(); members->moveNext(), ++n) {
        const QString member = members->text(QStringLiteral("memberk"));
        conn.execNative(QStringLiteral("INSERT INTO gradings (db, k, [membership number], artk, "
                                       "grading, [when], [dojang applied]) VALUES (?, ?, ?, ?, "
                                       "'BENCH.event', ?, ?)"),
                        {keys.siteCode, QStringLiteral("BENCH.entry%1").arg(n), member, art,
                         kEventDay.date(), keys.locations.value(n % keys.locations.size())});
        for (int r = 0; r < kRequirements; ++r)
            conn.execNative(QStringLiteral("INSERT INTO [grading submissions] (db, grading, "
                                           "student, item, [value]) VALUES (?, 'BENCH.event', ?, "
                                           "?, ?)"),
                            {keys.siteCode, member, QStringLiteral("BENCH.req%1").arg(r),
                             QString::number((n + r) % 3)});
    }
    tx.commit();
    return QStringLiteral("BENCH.event");
}

void BM_EventGridLoad300Entrants20Requirements(benchmark::State& state)
{
    static std::unique_ptr<ConnectedSchool> school;
    static QString event;
    if (!school) {
        school = std::make_unique<ConnectedSchool>(LargeSchoolSize::forMembers(5000), 84);
        event = gradedEvent(school->keys());
    }
    school->use();
    auto window = std::make_unique<frmEvent>();
    window->resize(1200, 700);
    window->show();
    window->setart(school->keys().arts.value(0));
    window->setyear(kEventDay.date().year());
    window->setevent(event);
    QCoreApplication::processEvents();

    for (auto _ : state) {
        window->reloadevent();
        QCoreApplication::processEvents();
    }

    Grid& grid = window->grid();
    state.counters["rows"] = double(grid.topRowCount());
    state.counters["requirements"] = double(grid.topLevel().columnsOwner().columnCount() - 7);
    if (grid.topRowCount() != kEntrants)
        state.SkipWithError("the grid does not list the event's entrants");
}
BENCHMARK(BM_EventGridLoad300Entrants20Requirements)->Unit(benchmark::kMillisecond);

} // namespace
