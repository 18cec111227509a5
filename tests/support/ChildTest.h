// Runs this test program again as a child process for some of its tests (the far end of a race,
// a test that must fail, a screen of another size): the child runs just those, in their order,
// whatever sharding or shuffling the parent runs under.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <string>

namespace ChildTest {

// The parent's environment without the test runner's own settings.
QProcessEnvironment environment();
// Starts the child on the tests that `filter` names (a --gtest_filter pattern).
void start(QProcess& child, const QString& filter,
           const QProcessEnvironment& environment = ChildTest::environment());

// The environment of a child on one offscreen screen of that size, whose windows get a frame
// or, without frames, none: as on a desktop whose window manager has not framed them yet. The
// screen is the platform's, set when a process starts; its description goes to the test's home.
QProcessEnvironment onScreen(const QSize& size, bool frames = true);
// The size of the screen onScreen() gave this process; empty in a process of its own.
QSize screenSize();

struct Outcome
{
    bool ended = false;
    int exitCode = -1;
    std::string output; // without the platform's notes on what it cannot do
};
// Runs the child on `filter` to its end, two minutes at most.
Outcome run(const QString& filter, const QProcessEnvironment& environment);

} // namespace ChildTest
