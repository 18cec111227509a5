// The member browser's refill as the front desk waits for it (the window's own refill of its
// location: query, rows, filter, expanded members' orders listed again, the selection found
// again, and the first paint of the list), timed against the same query's rows read by hand
// through the SQLite C API in the same iteration.
#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

class frmStudents;

namespace BrowserRefill {

// The browser shown on the art (none: as it opens) and location, with ten members expanded and
// ten selected, as a user leaves a few of each.
std::unique_ptr<frmStudents> openWithSomeOpen(const QString& location, const QString& art = {});

// Every column of every row of the browser's query for the location, stepped and copied into
// variants by hand: the least any fill of these rows could cost. Returns the rows read.
qint64 readQueryRaw(const QString& location);

// Times refills of the window into `state`. Counters: `rows` (members listed), `query_rows`,
// `raw_query_ms` (the mean of `raw_before_ms` and `raw_after_ms`, the raw read just before and
// just after each refill), `times_raw`, and of the turns after each refill, which free what it let
// go of, `later_turns` and the longest, `later_turn_ms`. Skips with an error when a refill loses a
// member, the selection or the expanded members, or is not drawn.
void run(benchmark::State& state, frmStudents& window, const QString& location);

} // namespace BrowserRefill
