// The grid with a large list: 10,000 rows of 20 columns filled with redraw off and then drawn,
// sorted by three keys, and all selected and read back; and lists of 5,000 to 40,000 rows
// edited in the middle and refilled over and over with redraw off.
#include "bench/support/WindowBenchMain.h"
#include "platform/db/Currency.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 20;

// Callers name keys with literals; the bench makes its names once.
const QString& keyOf(int column)
{
    static const QStringList keys = [] {
        QStringList out;
        for (int c = 0; c < kColumns; ++c)
            out << QStringLiteral("c%1").arg(c);
        return out;
    }();
    return keys.at(column);
}

std::unique_ptr<GridView> makeView()
{
    auto view = std::make_unique<GridView>();
    view->resize(1200, 800);
    GridLevel& all = view->grid().allLevels();
    all.setColumnCount(kColumns);
    for (int c = 1; c < kColumns; ++c) {
        all.column(c).setKey(keyOf(c));
        all.column(c).setCaption(QStringLiteral("Column %1").arg(c));
        all.column(c).setWidth(1100);
    }
    all.column(3).style().format = QStringLiteral("*Currency*");
    all.column(4).style().edit.kind = GridEditSettings::CheckBox;
    return view;
}

// Member-like rows: names that repeat, numbers, money and a check box. The values are made
// once, as a recordset would hand them over, so that the figures are the grid's own.
struct RowValues
{
    QVariant cells[kColumns];
    QVariant key;
};

const std::vector<RowValues>& rowValues()
{
    static const std::vector<RowValues> rows = [] {
        std::vector<RowValues> out(kRows);
        for (int i = 0; i < kRows; ++i) {
            const int n = int((qint64(i) * 7919) % kRows);
            RowValues& r = out[size_t(i)];
            r.cells[1] = QStringLiteral("L%1").arg(n % 37);
            r.cells[2] = QStringLiteral("F%1").arg(n % 101);
            r.cells[3] = QVariant::fromValue(Db::Currency::fromRaw(qint64(n) * 125));
            r.cells[4] = n % 2;
            r.cells[5] = n;
            for (int c = 6; c < kColumns; ++c)
                r.cells[c] = QStringLiteral("v%1-%2").arg(n).arg(c);
            r.key = QStringLiteral("1.%1").arg(n);
        }
        return out;
    }();
    return rows;
}

void fill(Grid& grid)
{
    const std::vector<RowValues>& rows = rowValues();
    const QString k = QStringLiteral("k");
    grid.setRedraw(false);
    grid.clear();
    for (const RowValues& values : rows) {
        const int row = grid.addRow(QString());
        for (int c = 1; c < kColumns; ++c) {
            if (c == 4)
                grid.cell(row, 4).setCheck(values.cells[4].toInt() ? Qt::Checked : Qt::Unchecked);
            else
                grid.setValue(row, keyOf(c), values.cells[c]);
        }
        grid.setValue(row, k, values.key);
    }
    grid.setRedraw(true);
}

void BM_FillThenFirstPaint(benchmark::State& state)
{
    auto view = makeView();
    view->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        fill(view->grid());
        QCoreApplication::processEvents(); // the queued rebuild
        view->viewport()->repaint();       // the first paint of the new rows
    }
    state.counters["rows"] = view->model()->rowCount();
}
BENCHMARK(BM_FillThenFirstPaint)->Unit(benchmark::kMillisecond);

// A list window opened on a large school: a new grid is filled with redraw off, then shown
// and drawn for the first time.
void BM_FillNewWindowThenShow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        fill(view->grid());
        view->show();
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        state.PauseTiming();
        state.counters["rows"] = view->model()->rowCount();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillNewWindowThenShow)->Unit(benchmark::kMillisecond);

void BM_FillModelOnly(benchmark::State& state)
{
    Grid grid;
    grid.allLevels().setColumnCount(kColumns);
    for (int c = 1; c < kColumns; ++c)
        grid.allLevels().column(c).setKey(keyOf(c));
    for (auto _ : state)
        fill(grid);
}
BENCHMARK(BM_FillModelOnly)->Unit(benchmark::kMillisecond);

void BM_SortByThreeKeys(benchmark::State& state)
{
    auto view = makeView();
    Grid& grid = view->grid();
    fill(grid);
    GridLevel& all = grid.allLevels();
    int round = 0;
    for (auto _ : state) {
        // Each round reverses every key, so every round really moves the rows.
        const GridLevel::SortOrder order =
            (round++ % 2) ? GridLevel::Descending : GridLevel::Ascending;
        all.setSorting(GridLevel::SortingOff);
        for (int position = 0; position < 3; ++position) {
            all.setSortKey(position, keyOf(position == 2 ? 5 : position + 1));
            all.setSortOrder(position, order);
        }
        all.setSorting(GridLevel::SortingOn);
        benchmark::DoNotOptimize(grid.rowText(grid.topRow(0)));
    }
}
BENCHMARK(BM_SortByThreeKeys)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndReadBack(benchmark::State& state)
{
    auto view = makeView();
    Grid& grid = view->grid();
    fill(grid);
    for (auto _ : state) {
        state.PauseTiming();
        grid.clearSelection();
        state.ResumeTiming();
        grid.selectAllShownTopRows();
        grid.setRedraw(true);
        qint64 sum = 0;
        const int count = grid.selectedCount();
        for (int i = 0; i < count; ++i)
            sum += grid.rowId(grid.selectedRow(i));
        benchmark::DoNotOptimize(sum);
        if (count != kRows) {
            state.SkipWithError("not every row was selected");
            break;
        }
    }
}
BENCHMARK(BM_SelectAllAndReadBack)->Unit(benchmark::kMillisecond);

// --- Edits anywhere in long lists ------------------------------------------------------------

// A plain list of `rows` top rows with a few values each, as a list window fills it.
void fillPlain(Grid& grid, int rows)
{
    const QString name = QStringLiteral("name");
    const QString number = QStringLiteral("number");
    grid.setRedraw(false);
    grid.clear();
    for (int i = 0; i < rows; ++i) {
        const int row = grid.addRow(QStringLiteral("Row %1").arg(i));
        grid.setValue(row, name, QStringLiteral("N%1").arg(i % 97));
        grid.setValue(row, number, i);
    }
}

// The list sizes the edit figures compare: per row, 40,000 should cost what 5,000 does.
void listSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
}

// The edit figures decide a ratio of two sizes, so each timed stretch edits as many rows at
// every size (lists of 5,000 rows are edited eight at a time, one of 40,000 alone). Once every
// stretch starts from lists in the same state (below), the repetitions within a run agree
// within a few percent; what still moves a median from run to run is the processor now and
// then running a third slower for some seconds, as a shared machine does. Nine shorter runs
// rather than five keep such a spell out of the median, in about the same time.
constexpr int kEditedRows = 40000;
void editedLists(benchmark::internal::Benchmark* bench)
{
    listSizes(bench);
    bench->MinTime(0.3)->Repetitions(9);
}

// The time per edited row: the counter inverts the rate, so it reads as seconds per row.
benchmark::Counter perRow(double rows)
{
    return benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

// The lists of one timed stretch, made and filled anew, as many as make kEditedRows rows. The
// caller drops the previous stretch's lists first: with no list left the row pool hands its
// blocks back, and the new rows lie in memory in the order they were filled, whatever ran
// before. Lists kept from stretch to stretch took their rows from the pool's free list in the
// order earlier edits and clears had freed them, scattered further with every stretch and
// every other size run between; a figure then cost two to three times as much and moved by a
// third from one run of the program to the next.
std::vector<std::unique_ptr<Grid>> filledLists(int rows)
{
    std::vector<std::unique_ptr<Grid>> lists;
    for (int i = 0; i < qMax(1, kEditedRows / rows); ++i) {
        lists.push_back(std::make_unique<Grid>());
        fillPlain(*lists.back(), rows);
    }
    return lists;
}

// Every other row of each list removed: the edit the removal figures time.
void removeEveryOtherRow(const std::vector<std::unique_ptr<Grid>>& lists)
{
    for (auto& grid : lists) {
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->removeRow(row);
        benchmark::DoNotOptimize(grid->rowCount());
    }
}

// A child under each top row in turn, so that every edit but the last lands before other
// rows; after each edit the new row's and its parent's indexes are read.
void addChildUnderEachRow(const std::vector<std::unique_ptr<Grid>>& lists, int rows)
{
    qint64 sum = 0;
    for (auto& grid : lists) {
        for (int i = 0; i < rows; ++i) {
            const int parent = grid->topRow(i);
            const int parentId = grid->rowId(parent);
            sum += grid->addChildRow(parent, QStringLiteral("child"));
            sum += grid->rowOfId(parentId);
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_RemoveEveryOtherRow(benchmark::State& state)
{
    const int rows = int(state.range(0));
    std::vector<std::unique_ptr<Grid>> lists;
    for (auto _ : state) {
        state.PauseTiming();
        lists.clear();
        lists = filledLists(rows);
        state.ResumeTiming();
        removeEveryOtherRow(lists);
    }
    state.counters["per_row"] = perRow(double(lists.size()) * rows / 2);
}
BENCHMARK(BM_RemoveEveryOtherRow)->Apply(editedLists);

void BM_AddChildUnderEachEarlierRow(benchmark::State& state)
{
    const int rows = int(state.range(0));
    std::vector<std::unique_ptr<Grid>> lists;
    for (auto _ : state) {
        state.PauseTiming();
        lists.clear();
        lists = filledLists(rows);
        state.ResumeTiming();
        addChildUnderEachRow(lists, rows);
    }
    state.counters["per_row"] = perRow(double(lists.size()) * rows);
}
BENCHMARK(BM_AddChildUnderEachEarlierRow)->Apply(editedLists);

// The seconds one stretch of edits takes on lists of `rows` rows made and filled anew.
double timedStretch(std::vector<std::unique_ptr<Grid>>& lists, int rows, bool children)
{
    lists.clear();
    lists = filledLists(rows);
    const auto start = std::chrono::steady_clock::now();
    if (children)
        addChildUnderEachRow(lists, rows);
    else
        removeEveryOtherRow(lists);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The target's two sizes edited in turn within each iteration (arg 0: removal, 1: children),
// the order swapped every iteration. The processor here now and then runs a third slower for
// spells of seconds; timed apart, a spell falls on one size's runs and moves their ratio, timed
// in turn it falls on both. Counters: `per_row_5000`, `per_row_40000` (ns) and `ratio`.
void BM_EditsAt40000Against5000(benchmark::State& state)
{
    const bool children = state.range(0) == 1;
    constexpr int kSmall = 5000;
    constexpr int kLarge = 40000;
    double small = 0;
    double large = 0;
    std::vector<std::unique_ptr<Grid>> lists;
    bool smallFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        for (const bool smallNow : {smallFirst, !smallFirst}) {
            const double stretch = timedStretch(lists, smallNow ? kSmall : kLarge, children);
            (smallNow ? small : large) += stretch;
            seconds += stretch;
        }
        smallFirst = !smallFirst;
        state.SetIterationTime(seconds);
    }
    lists.clear();
    const double editedRows =
        double(state.iterations()) * (children ? kEditedRows : kEditedRows / 2);
    state.counters["per_row_5000"] = small / editedRows * 1e9;
    state.counters["per_row_40000"] = large / editedRows * 1e9;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_EditsAt40000Against5000)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(9);

double heapBytesInUse()
{
    return double(mallinfo2().uordblks);
}

// A list shown once and then cleared and refilled 20 times with redraw off, as a window does
// when it reloads while hidden. The counters give the heap's peak above what the first fill
// took, and what the last round left beyond the first.
void BM_RefillRedrawOffMemory(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Grid grid;
        fillPlain(grid, rows);
        grid.setRedraw(true);
        QCoreApplication::processEvents(); // the rows are shown
        grid.setRedraw(false);
        const double shown = heapBytesInUse();
        double peak = shown;
        double afterFirst = shown;
        for (int round = 0; round < 20; ++round) {
            fillPlain(grid, rows);
            peak = std::max(peak, heapBytesInUse());
            if (round == 0)
                afterFirst = heapBytesInUse();
        }
        state.counters["peak_above_shown_MB"] = (peak - shown) / 1e6;
        state.counters["growth_after_first_round_MB"] = (heapBytesInUse() - afterFirst) / 1e6;
        grid.setRedraw(true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RefillRedrawOffMemory)->Apply(listSizes)->Iterations(1);

// A screen of rows whose names are a megabyte long each (arg: the length in characters), drawn
// again and again: a cell reads no more of a value than it can show, so the time is that of
// short names.
void BM_RepaintLongNames(benchmark::State& state)
{
    auto view = makeView();
    Grid& grid = view->grid();
    const QString name(qsizetype(state.range(0)), QLatin1Char('n'));
    grid.setRedraw(false);
    for (int i = 0; i < 40; ++i) {
        const int row = grid.addRow(QString());
        for (int c : {1, 2, 6}) // text columns, no display format
            grid.setValue(row, keyOf(c), name);
    }
    grid.setRedraw(true);
    view->show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        view->viewport()->repaint();
    state.counters["cells"] = 40 * 3;
}
BENCHMARK(BM_RepaintLongNames)->Arg(20)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] {
        Db::Currency::registerMetaType();
        rowValues();
    });
}
