// Tips and balloons over values of 64 KB and 1 MB without a space (a name pasted over and over):
// the time from the pointer's rest to the tip shown, and the shown tip's width and height
// against the screen's. A control's own tip, a list cell's, the fee calendar's day tip and the
// list's balloon ("Info Required for" the member's name, over a note as long).
#include "bench/support/WindowBenchMain.h"
#include "core/ui/PlainTextGuard.h"
#include "lists/ui/BalloonTip.h"
#include "platform/calendar/CalendarDays.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString longValue(qsizetype size)
{
    return QString(size, QLatin1Char('W'));
}

QWidget* shownTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void dropTips()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel"))
            delete widget;
    }
}

// The size of the tip last shown, against the screen's.
struct ShownSize
{
    QSize size;
    bool missing = false;

    void take(const QWidget* tip)
    {
        missing = missing || !tip;
        if (tip)
            size = tip->size();
    }

    void count(benchmark::State& state) const
    {
        if (missing) {
            state.SkipWithError("a tip was not shown");
            return;
        }
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        state.counters["tip_width"] = size.width();
        state.counters["tip_height"] = size.height();
        state.counters["screen_width"] = screen.width();
        state.counters["screen_height"] = screen.height();
    }
};

// Hovers `target` at `at` until its tip shows, each time a tip made anew.
void hoverEach(benchmark::State& state, QWidget* target, const QPoint& at)
{
    ShownSize shown;
    for (auto _ : state) {
        QHelpEvent hover(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &hover);
        state.PauseTiming();
        shown.take(shownTip());
        dropTips();
        state.ResumeTiming();
    }
    shown.count(state);
}

void BM_ControlTip(benchmark::State& state)
{
    QWidget window;
    window.resize(300, 200);
    window.setToolTip(longValue(state.range(0)));
    window.show();
    hoverEach(state, &window, QPoint(20, 20));
}

void BM_ListCellTip(benchmark::State& state)
{
    GridView view;
    view.resize(400, 200);
    GridLevel& all = view.grid().allLevels();
    all.setColumnCount(2);
    all.column(1).setKey(QStringLiteral("name"));
    all.column(1).setWidth(1500);
    const int row = view.grid().addRow(QString());
    view.grid().setValue(row, QStringLiteral("name"), longValue(state.range(0)));
    view.show();
    view.grid().flushView();
    QCoreApplication::processEvents();
    const QRect cell = view.visualRect(view.grid().itemModel()->indexOfRow(row, 1));
    hoverEach(state, view.viewport(), cell.center());
}

void BM_FeeCalendarDayTip(benchmark::State& state)
{
    CoverageCalendar calendar;
    calendar.resize(500, 400);
    const QDate day(2024, 11, 20);
    calendar.setDisplayedRange(day.addDays(-30), day.addDays(30));
    calendar.editDays().setTip(day, longValue(state.range(0)));
    calendar.show();
    calendar.bringIntoView(day, CalendarLayout::Placement::IfNeeded);
    QCoreApplication::processEvents();
    QPoint at;
    for (int y = 0; y < calendar.viewport()->height() && at.isNull(); y += 4) {
        for (int x = 0; x < calendar.viewport()->width(); x += 4) {
            if (calendar.dayAt(QPoint(x, y)) == day) {
                at = QPoint(x, y);
                break;
            }
        }
    }
    if (at.isNull()) {
        state.SkipWithError("the day is not in view");
        return;
    }
    hoverEach(state, calendar.viewport(), at);
}

void BM_ListBalloon(benchmark::State& state)
{
    QWidget list;
    list.resize(400, 300);
    list.show();
    const QString name = longValue(state.range(0));
    ShownSize shown;
    for (auto _ : state) {
        state.PauseTiming();
        auto balloon = std::make_unique<BalloonTip>(&list, true, false);
        state.ResumeTiming();
        balloon->setTitle(QStringLiteral("Info Required for ") + name, BalloonTip::Warning);
        balloon->setText(name);
        balloon->popUp();
        state.PauseTiming();
        shown.take(balloon->isVisible() ? balloon.get() : nullptr);
        balloon.reset();
        state.ResumeTiming();
    }
    shown.count(state);
}

constexpr qsizetype kSizes[] = {1 << 16, 1 << 20};

void sized(benchmark::internal::Benchmark* bench)
{
    for (const qsizetype size : kSizes)
        bench->Arg(size);
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ControlTip)->Apply(sized);
BENCHMARK(BM_ListCellTip)->Apply(sized);
BENCHMARK(BM_FeeCalendarDayTip)->Apply(sized);
BENCHMARK(BM_ListBalloon)->Apply(sized);

} // namespace

int main(int argc, char** argv)
{
    // Tips are cut and fitted by the application's filter, as in the program.
    return runWindowBenchmarks(argc, argv, [] { PlainTextGuard::installForApplication(); });
}
