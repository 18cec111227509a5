// The program itself started as its user starts it, on the school of 10,000 members (and with a
// saved layout of the largest location's browser and the month window at 10,000 and 50,000): a
// process of its own on the offscreen platform, with its own home, settings, data and runtime
// folders, so that the figure includes what the in-process start-up benchmark leaves out (loading
// the program and Qt's plugins and fonts, the single-instance lock, the settings, main()). Timed
// from the process started to the member browser drawn, which the start-up's log line "the first
// main window is shown" tells once QT_LOGGING_RULES turns it on; and, driven through File > Exit by
// the tests' menu driver, from the item chosen to the process ended. Target: the browser in 1 s.
#include "bench/opening/ProgramUnderTest.h"

#include <QProcessEnvironment>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

using namespace ProgramUnderTest;

// A user's first start pays for what stays made (the settings, the caches): left out of the
// time, but shown as a counter. None, with the benchmark skipped, when no window came.
std::optional<double> firstStart(benchmark::State& state, const QProcessEnvironment& env)
{
    ProgramRun first(env);
    const auto shown = first.waitFor(kShown);
    if (!shown)
        state.SkipWithError(first.failure(kShown).c_str());
    return shown;
}

// Each iteration a start timed to the first main window shown, with the time of an earlier line
// of the start averaged into `counter`; a start without `earlier` fails the run when it is
// `required`, else counts 0.
void timeStarts(benchmark::State& state, const QProcessEnvironment& env, const char* earlier,
                const char* counter, bool required)
{
    const auto firstMs = firstStart(state, env);
    if (!firstMs)
        return;
    double earlierMs = 0;
    for (auto _ : state) {
        ProgramRun run(env);
        const auto shown = run.waitFor(kShown);
        const auto before = shown ? run.waitFor(earlier) : std::nullopt;
        if (!shown || (required && !before)) {
            state.SkipWithError(run.failure(shown ? earlier : kShown).c_str());
            break;
        }
        state.SetIterationTime(*shown / 1000.0);
        earlierMs += before.value_or(0);
    }
    state.counters[counter] = benchmark::Counter(earlierMs, benchmark::Counter::kAvgIterations);
    state.counters["first_start_ms"] = *firstMs;
}

void BM_ProgramStartToTheBrowser(benchmark::State& state)
{
    const ProgramUser user(int(state.range(0)));
    timeStarts(state, user.environment(), kOpens, "opens_database_ms", false);
}
BENCHMARK(BM_ProgramStartToTheBrowser)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The program started on a school whose user saved a layout of the member browser on the
// largest location and the month window: from the process started to the first of them drawn
// (`first_window_ms`) and to both (the time). The schools are bench_growth's (locations sharing
// the members 2 : 5 : 10); the month window opens on the day's month, as the program opens it.
void BM_ProgramStartWithSavedLayout(benchmark::State& state)
{
    const OpeningSchools::Written& school = OpeningSchools::chainSchool(int(state.range(0)));
    const ProgramUser user(school.file);
    saveLayout(user, school.keys);
    timeStarts(state, user.environment(), kSavedShown, "first_window_ms", true);
}
BENCHMARK(BM_ProgramStartWithSavedLayout)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ProgramExitFromTheFileMenu(benchmark::State& state)
{
#ifdef TALVORA_MENU_DRIVER
    const ProgramUser user(int(state.range(0)));
    const QProcessEnvironment env = user.environment(TALVORA_MENU_DRIVER);
    double startMs = 0;
    double answerMs = 0;
    for (auto _ : state) {
        ProgramRun run(env);
        const auto shown = run.waitFor(kShown);
        const auto chosen = shown ? run.waitFor(kChosen) : std::nullopt;
        if (!chosen) {
            state.SkipWithError(run.failure(shown ? kChosen : kShown).c_str());
            break;
        }
        const auto ended = run.waitForSuccess();
        if (!ended) {
            state.SkipWithError(run.failure("ended with success").c_str());
            break;
        }
        state.SetIterationTime((*ended - *chosen) / 1000.0);
        startMs += *shown;
        // The exit question, when one is asked, waits for the driver's next step.
        if (auto asked = run.waitFor(kAsked))
            answerMs += *asked - *chosen;
    }
    state.counters["start_ms"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
    state.counters["question_ms"] =
        benchmark::Counter(answerMs, benchmark::Counter::kAvgIterations);
#else
    state.SkipWithError("built without the tests' menu driver (TALVORA_BUILD_TESTS=OFF)");
#endif
}
BENCHMARK(BM_ProgramExitFromTheFileMenu)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
