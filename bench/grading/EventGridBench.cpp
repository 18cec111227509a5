// The grading events window loading an event into its member grid, as the instructor waits for
// it after choosing the event: the requirement columns, then one row per entrant with the grade
// held, the result, the venue and a tick per requirement. The large school's gradings belong to
// no event, so one event is added with 300 entrants of one art and 20 requirements, each entrant
// with a submission for every requirement (target 150 ms, as the month window).
#include "bench/support/ConnectedSchool.h"
#include "bench/support/GradedEvent.h"
#include "core/ui/ComboItems.h"
#include "grading/ui/frmEvent.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_EventGridLoad300Entrants20Requirements(benchmark::State& state)
{
    static std::unique_ptr<ConnectedSchool> school;
    static QString event;
    if (!school) {
        school = std::make_unique<ConnectedSchool>(LargeSchoolSize::forMembers(5000), 84);
        event = GradedEvent::write(school->keys());
    }
    school->use();
    auto window = std::make_unique<frmEvent>();
    window->resize(1200, 700);
    window->show();
    window->setart(school->keys().arts.value(0));
    window->setyear(GradedEvent::kDay.date().year());
    window->setevent(event);
    QCoreApplication::processEvents();

    for (auto _ : state) {
        window->reloadevent();
        QCoreApplication::processEvents();
    }

    Grid& grid = window->grid();
    state.counters["rows"] = double(grid.topRowCount());
    state.counters["requirements"] = double(grid.topLevel().columnsOwner().columnCount() - 7);
    if (grid.topRowCount() != GradedEvent::kEntrants)
        state.SkipWithError("the grid does not list the event's entrants");
}
BENCHMARK(BM_EventGridLoad300Entrants20Requirements)->Unit(benchmark::kMillisecond);

} // namespace
