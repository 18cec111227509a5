// A megabyte pasted by Ctrl+V into a date box, a time box and the month window's month box: from
// the key to the paste refused, the box's text as it was. The clipboard holds the text already.
#include "bench/support/WindowBenchMain.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/PastedDateEdit.h"
#include "platform/datepicker/ui/TimeBox.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

void pasteEach(benchmark::State& state, QWidget& target, const std::function<QString()>& shown,
               QChar separator)
{
    QGuiApplication::clipboard()->setText(QString(state.range(0), separator));
    const QString before = shown();
    for (auto _ : state) {
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(&target, &paste);
    }
    if (shown() != before)
        state.SkipWithError("the paste changed the box's text");
}

void BM_PasteIntoADateBox(benchmark::State& state)
{
    DateBox box;
    box.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box.show();
    pasteEach(
        state, *box.lineEdit(), [&box] { return box.text(); }, u'/');
}
BENCHMARK(BM_PasteIntoADateBox)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PasteIntoATimeBox(benchmark::State& state)
{
    TimeBox box;
    box.setDisplayFormat(QStringLiteral("h:mm AP"));
    box.show();
    pasteEach(
        state, *box.lineEdit(), [&box] { return box.text(); }, u':');
}
BENCHMARK(BM_PasteIntoATimeBox)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PasteIntoTheMonthBox(benchmark::State& state)
{
    PastedDateEdit box;
    box.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box.show();
    pasteEach(
        state, box, [&box] { return box.text(); }, u'-');
}
BENCHMARK(BM_PasteIntoTheMonthBox)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
