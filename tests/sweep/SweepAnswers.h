// What the sweep takes as right where it goes: the boxes that rightly alarm, and the tables a
// Yes to each question may change.
#pragma once

#include "core/Dialogs.h"

#include <QString>
#include <QStringList>

namespace sweeptest {

// A box with a critical or warning icon that rightly comes where the sweep goes.
bool expectedBox(const Dialogs::Message& message);

// The tables a Yes (or OK) to the question titled `question`, asked in the window swept as
// `window`, may change: those its text speaks of.
QStringList tablesAYesMayChange(const QString& question, const QString& window);

} // namespace sweeptest
