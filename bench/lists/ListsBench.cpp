// What keeps lists responsive: filling a combo from the suburbs lookup list of a school with
// 20,000 postcodes, and refilling a grid of 5,000 rows with every row selected, expanded rows
// and selection kept across the refill.
#include "bench/support/WindowBenchMain.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/NewDatabase.h"
#include "core/ui/DataLinksCombos.h"
#include "lists/cRedrawSort.h"
#include "lists/cSelections.h"
#include "lists/ui/ExpandedList.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

constexpr int kPostcodes = 20000;
constexpr int kRows = 5000;

// Opens a throwaway database on the connection shared through DBCalls::gConn(), so the object has
// to stay alive for as long as a benchmark uses that connection.
class School
{
public:
    School()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("data.kvd"));
        NewDatabase::create(path, QStringLiteral("HQ"));
        DBCalls::gConn().open(path, false);
        DBCalls::setDB(QStringLiteral("HQ"));
        // One transaction holds all 20,000 inserts; without it SQLite would commit each insert on
        // its own.
        Db::Transaction tx(DBCalls::gConn());
        // The five-digit padding makes names run from Suburb 00000 to Suburb 19999, each one
        // different. States and postcodes repeat every 8 and 8,000 rows: row 8000 gets S0 and 1000
        // again, as row 0 did.
        for (int i = 0; i < kPostcodes; ++i)
            DBCalls::gConn().execNative(
                QStringLiteral("insert into postcodes (suburb, state, country, postcode) "
                               "values (?1, ?2, 'Australia', ?3)"),
                {QStringLiteral("Suburb %1").arg(i, 5, 10, QLatin1Char('0')),
                 QStringLiteral("S%1").arg(i % 8), QString::number(1000 + i % 8000)});
        tx.commit();
        DataLinks::reloadlists();
    }
    // The body runs before m_dir is destroyed, so the database is closed before its folder is
    // removed.
    ~School() { DBCalls::closedb(); }

private:
    QTemporaryDir m_dir;
};

void BM_FillComboFrom20kPostcodes(benchmark::State& state)
{
    School school;
    QComboBox combo;
    combo.setEditable(true);
    // This first fill is not timed, so every timed pass replaces a list that is already full.
    DataLinks::fillcombodata(&combo, DataLinks::gSuburbs(), QStringLiteral("suburb"),
                             QStringLiteral("suburb"), false);
    combo.setCurrentIndex(combo.count() - 1); // the refill finds the chosen suburb again
    const QString chosen = combo.currentText();
    for (auto _ : state) {
        DataLinks::fillcombodata(&combo, DataLinks::gSuburbs(), QStringLiteral("suburb"),
                                 QStringLiteral("suburb"), false);
        benchmark::DoNotOptimize(combo.count());
    }
    // Count, text and index are all compared: a refill that appended would exceed 20,000, and one
    // that dropped the choice would change the text or index.
    if (combo.count() != kPostcodes || combo.currentText() != chosen ||
        combo.currentIndex() != kPostcodes - 1)
        state.SkipWithError("the combo lost suburbs or the chosen one");
}
BENCHMARK(BM_FillComboFrom20kPostcodes)->Unit(benchmark::kMillisecond);

// The member browser's refill order, on a shown list.
void BM_RefillGrid5kAllSelectedAndKept(benchmark::State& state)
{
    QWidget window;
    window.resize(800, 600);
    auto* view = new GridView(&window);
    view->resize(800, 600);
    Grid& grid = view->grid();
    grid.allLevels().setColumnCount(4);
    const QString k = QStringLiteral("k");
    const QString is = QStringLiteral("is");
    auto fill = [&] {
        grid.clear();
        for (int i = 0; i < kRows; ++i) {
            const int row = grid.addRow(QStringLiteral("Member %1").arg(i));
            grid.setValue(row, is, QStringLiteral("Student"));
            grid.setValue(row, k, QStringLiteral("HQ.%1").arg(i));
            grid.setValue(row, QStringLiteral("balance"), i * 3);
            // Members 0, 50, 100 and so on get one child row, 100 in all. The child repeats its
            // parent's k, so the k cell alone does not tell the two apart; the "is" cell does.
            if (i % 50 == 0) {
                const int child = grid.addChildRow(row, QStringLiteral("Order"));
                grid.setValue(child, is, QStringLiteral("Order"));
                grid.setValue(child, k, QStringLiteral("HQ.%1").arg(i));
            }
        }
    };
    fill();
    for (int row = 0; row < grid.rowCount(); ++row) {
        grid.setRowSelected(row, true);
        // The test uses the row's index in the grid, not the member's number i.
        if (grid.childCount(row) > 0 && row % 100 == 0)
            grid.setExpanded(row, true);
    }
    window.show();
    QApplication::processEvents();
    const int selected = grid.selectedCount();
    // Declared outside the loop because its count is checked after the last pass, while the
    // selection is recorded in a new object each time.
    ExpandedList expanded;

    for (auto _ : state) {
        // Redrawing is stopped first, and both states are recorded before fill() clears the grid
        // they are read from. They are put back before redrawing resumes, so the timed drawing
        // shows the finished list.
        cRedrawSort freeze;
        freeze.storedisable(grid);
        int currentRow = -1;
        expanded.recordListState(grid, currentRow, k);
        cSelections selections;
        selections.record(grid, k);
        fill();
        expanded.resetListState(grid, currentRow, k);
        selections.reselect(grid, k);
        freeze.enable();
        QApplication::processEvents(); // the list is drawn again
    }
    // The selection is compared by number of rows with the count taken before the first refill.
    if (grid.selectedCount() != selected || expanded.count() == 0)
        state.SkipWithError("the refill lost the selection or the expanded rows");
}
BENCHMARK(BM_RefillGrid5kAllSelectedAndKept)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
