// A step of the member save that writes rows of its own, or reads what the save depends on: a
// failure becomes the save's error, naming what could not be stored or read, and the save's
// transaction takes back what was written.
#pragma once

#include <QString>
#include <functional>

namespace SaveStep {

// what: "the competition results", "the member's sizes".
void run(const QString& what, const std::function<void()>& work);
// what: "the package's one-off fees".
void read(const QString& what, const std::function<void()>& work);

} // namespace SaveStep
