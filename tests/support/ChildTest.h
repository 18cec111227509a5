// Runs this test program again as a child process for some of its tests (the far end of a race,
// a test that must fail): the child runs just those, in their order, whatever sharding or
// shuffling the parent runs under.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ChildTest {

// The parent's environment without the test runner's own settings.
QProcessEnvironment environment();
// Starts the child on the tests that `filter` names (a --gtest_filter pattern).
void start(QProcess& child, const QString& filter,
           const QProcessEnvironment& environment = ChildTest::environment());

} // namespace ChildTest
