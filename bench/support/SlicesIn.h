// A shown list longer than a slice fills a slice at a time while the event loop runs: a benchmark
// that times what follows the fill waits here, untimed, for its last slice.
#pragma once

#include "lists/ui/SliceRunner.h"

#include <QCoreApplication>
#include <QWidget>

namespace SlicesIn {

inline void untilFilled(const QWidget* window)
{
    while (ListCode::slicesRunning(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace SlicesIn
