/*
 * Sets up a member browser with some rows selected and expanded, then times its refills against a
 * plain SQLite read of the location's rows. The refill and its drawing are the benchmark's timed
 * work; the raw reads around it and the event turns after it run with the benchmark's clock paused
 * and are measured with a steady clock instead. Selected and expanded rows are counted before the
 * first refill and after the last, so a run that loses some ends in an error.
 */
#include "bench/support/BrowserRefill.h"

#include "bench/support/PaintCounter.h"
#include "core/DBCalls.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <vector>

namespace BrowserRefill {
namespace {

constexpr int kExpanded = 10;
constexpr int kSelected = 10;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Asks the top rows only, so an expanded row deeper in the tree is not counted.
int expandedCount(const Grid& grid)
{
    int expanded = 0;
    for (int i = 0; i < grid.topRowCount(); ++i)
        expanded += grid.isExpanded(grid.topRow(i));
    return expanded;
}

} // namespace

std::unique_ptr<frmStudents> openWithSomeOpen(const QString& location, const QString& art)
{
    auto window = std::make_unique<frmStudents>();
    // The fill's own cost against its query's, as one piece.
    window->setFillsWhole(true);
    window->resize(900, 700);
    window->show();
    if (!art.isEmpty())
        window->setart(art);
    window->setdojang(location);
    QCoreApplication::processEvents();
    Grid& grid = window->grid();
    int expanded = 0;
    int selected = 0;
    // Steps through the top rows by seven, passing over hidden ones, and expands only once enough
    // are selected. With every row shown and its children still to load, rows 0, 7 and so on to 63
    // are selected and 70 to 133 expanded; a shorter list runs out first and leaves fewer.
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

// A caller's clock around this call takes in the prepare, the copying and also the freeing of the
// rows, since `read` is destroyed as the function returns.
qint64 readQueryRaw(const QString& location)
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
    // Only the number of rows is used, so without this the compiler could drop some of the copying
    // being measured.
    benchmark::DoNotOptimize(read);
    return qint64(read.size());
}

void run(benchmark::State& state, frmStudents& window, const QString& location)
{
    Grid& grid = window.grid();
    QWidget* viewport = window.tlstMonth()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    // Counted from the grid, not taken from kSelected and kExpanded, because a short list may have
    // given fewer.
    const int selectedBefore = grid.selectedCount();
    const int expandedBefore = expandedCount(grid);

    double fillSeconds = 0;
    double rawBeforeSeconds = 0;
    double rawAfterSeconds = 0;
    double longestLaterTurn = 0;
    qint64 laterTurns = 0;
    qint64 rawRows = 0;
    // The raw read is timed before and after each refill: after one it finds the heap the refill
    // left, before one the heap the last refill left, and it runs slower or faster by the order.
    const auto readRaw = [&](double& seconds) {
        state.PauseTiming();
        const auto rawStart = std::chrono::steady_clock::now();
        rawRows = readQueryRaw(location);
        seconds += secondsSince(rawStart);
        state.ResumeTiming();
    };
    for (auto _ : state) {
        readRaw(rawBeforeSeconds);
        const auto fillStart = std::chrono::steady_clock::now();
        const int paintsBefore = counter.paints;
        window.repopulate();
        QCoreApplication::processEvents(); // the view rebuilt, and drawn if the platform asks
        // If the event loop drew nothing, repaint() draws at once, so that the cost of a drawing
        // falls within fillSeconds either way.
        if (counter.paints == paintsBefore)
            viewport->repaint();
        fillSeconds += secondsSince(fillStart);

        // The turns after the list is drawn free what the refill let go of (the rows read, the
        // old list's rows); each is a wait of its own, not the refill's, as between two refills
        // at the desk.
        state.PauseTiming();
        // A turn runs before freesLater() is asked, so each refill adds at least one: if it
        // answers true twice and then false, three are counted.
        do {
            const auto turnStart = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            longestLaterTurn = std::max(longestLaterTurn, secondsSince(turnStart));
            ++laterTurns;
        } while (grid.freesLater());
        state.ResumeTiming();

        readRaw(rawAfterSeconds);
    }
    viewport->removeEventFilter(&counter);

    const double n = double(state.iterations());
    state.counters["rows"] = double(grid.topRowCount());
    // All of these are totals over the run. With 0.04 s before and 0.06 s after in 10 iterations,
    // the mean total is 0.05 s and raw_query_ms is 5; a fill total of 0.2 s then makes times_raw
    // 4.
    const double rawSeconds = (rawBeforeSeconds + rawAfterSeconds) / 2;
    state.counters["raw_query_ms"] = rawSeconds / n * 1e3;
    state.counters["raw_before_ms"] = rawBeforeSeconds / n * 1e3;
    state.counters["raw_after_ms"] = rawAfterSeconds / n * 1e3;
    state.counters["times_raw"] = rawSeconds > 0 ? fillSeconds / rawSeconds : 0;
    state.counters["later_turn_ms"] = longestLaterTurn * 1e3;
    state.counters["later_turns"] = double(laterTurns) / n;
    // The query gives a member a row for each art; the browser lists the member once.
    const qint64 members =
        DBCalls::gConn()
            .scalarNative(
                QStringLiteral("select count(distinct k) from app_memberlist where Dojang=?"),
                {location})
            .toLongLong();
    state.counters["query_rows"] = double(rawRows);
    // Checked once, on the state the last refill left, and only the first mismatch is reported.
    // The selection and expansion are compared by number, not by which rows they are.
    if (grid.topRowCount() != members)
        state.SkipWithError("the browser does not list every member of the location");
    else if (grid.selectedCount() != selectedBefore || expandedCount(grid) != expandedBefore)
        state.SkipWithError("the refill lost the selection or the expanded members");
    else if (counter.paints < int(state.iterations()))
        state.SkipWithError("the list was not drawn after every refill");
}

} // namespace BrowserRefill
