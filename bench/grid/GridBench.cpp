// The grid with a large list: 10,000 rows of 20 columns filled with redraw off and then drawn,
// sorted by three keys, and all selected and read back.
#include "lists/ui/ListCode.h"
#include "platform/db/Currency.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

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
                grid.cell(row, 4).setCheck(values.cells[4].toInt());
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
        const int order = (round++ % 2) ? GridLevel::Descending : GridLevel::Ascending;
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
        ListCode::selectAllRows(grid); // Edit > Select All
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Db::Currency::registerMetaType();
    rowValues();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
