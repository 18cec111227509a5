// The member browser as the front desk waits for it: the window's own refill of a location of
// 2,000, 5,000 or 10,000 members (query, rows, filter, the expanded members' orders listed
// again, the selection found again) and the first paint of its list, with the same rows read
// by hand through the SQLite C API in the same iteration for the ratio. Target: 300 ms at
// 10,000 members and at most three times the raw query.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/PaintCounter.h"
#include "core/DBCalls.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Members expanded and selected before each refill, as a user leaves a few of each.
constexpr int kExpanded = 10;
constexpr int kSelected = 10;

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

// Every column of every row of the browser's query for one location, stepped and copied by
// hand: the least any fill of these rows could cost.
qint64 readRaw(const QString& location)
{
    static const QByteArray sql = QByteArrayLiteral("select * from app_memberlist where Dojang=?");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBCalls::gConn().handle(), sql.constData(), int(sql.size()), &stmt, nullptr);
    const QByteArray key = location.toUtf8();
    sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::vector<QVariant>> read;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                row.emplace_back();
                break;
            case SQLITE_INTEGER:
                row.emplace_back(qlonglong(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, i));
                break;
            default:
                row.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                      sqlite3_column_bytes(stmt, i)));
            }
        }
        read.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(read);
    return qint64(read.size());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int expandedCount(const Grid& grid)
{
    int expanded = 0;
    for (int i = 0; i < grid.topRowCount(); ++i)
        expanded += grid.isExpanded(grid.topRow(i));
    return expanded;
}

// The browser on the location, shown, with some members expanded and selected.
std::unique_ptr<frmStudents> openBrowser(const QString& location)
{
    auto window = std::make_unique<frmStudents>();
    window->resize(900, 700);
    window->show();
    window->setdojang(location);
    QCoreApplication::processEvents();
    Grid& grid = window->grid();
    int expanded = 0;
    int selected = 0;
    for (int i = 0; i < grid.topRowCount() && (expanded < kExpanded || selected < kSelected);
         i += 7) {
        const int row = grid.topRow(i);
        if (!grid.isRowShown(row))
            continue;
        if (selected < kSelected) {
            grid.setRowSelected(row, true);
            ++selected;
        } else if (grid.childState(row) == Grid::ChildrenToLoad) {
            window->expandchild(row);
            ++expanded;
        }
    }
    QCoreApplication::processEvents();
    return window;
}

void BM_MemberBrowserRefillAndFirstPaint(benchmark::State& state)
{
    BrowserSchool& s = school();
    const QString location = s.locationOf(int(state.range(0)));
    std::unique_ptr<frmStudents> window = openBrowser(location);
    Grid& grid = window->grid();
    QWidget* viewport = window->tlstMonth()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    const int selectedBefore = grid.selectedCount();
    const int expandedBefore = expandedCount(grid);

    double fillSeconds = 0;
    double rawSeconds = 0;
    qint64 rawRows = 0;
    for (auto _ : state) {
        const auto fillStart = std::chrono::steady_clock::now();
        const int paintsBefore = counter.paints;
        window->repopulate();
        QCoreApplication::processEvents(); // the view rebuilt, and drawn if the platform asks
        if (counter.paints == paintsBefore)
            viewport->repaint();
        fillSeconds += secondsSince(fillStart);

        state.PauseTiming();
        const auto rawStart = std::chrono::steady_clock::now();
        rawRows = readRaw(location);
        rawSeconds += secondsSince(rawStart);
        state.ResumeTiming();
    }
    viewport->removeEventFilter(&counter);

    const double n = double(state.iterations());
    state.counters["rows"] = double(grid.topRowCount());
    state.counters["raw_query_ms"] = rawSeconds / n * 1e3;
    state.counters["times_raw"] = rawSeconds > 0 ? fillSeconds / rawSeconds : 0;
    // The query gives a member a row for each art; the browser lists the member once.
    const qint64 members =
        DBCalls::gConn()
            .scalarNative(
                QStringLiteral("select count(distinct k) from app_memberlist where Dojang=?"),
                {location})
            .toLongLong();
    state.counters["query_rows"] = double(rawRows);
    if (grid.topRowCount() != members)
        state.SkipWithError("the browser does not list every member of the location");
    else if (grid.selectedCount() != selectedBefore || expandedCount(grid) != expandedBefore)
        state.SkipWithError("the refill lost the selection or the expanded members");
    else if (counter.paints < int(state.iterations()))
        state.SkipWithError("the list was not drawn after every refill");
}
BENCHMARK(BM_MemberBrowserRefillAndFirstPaint)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
