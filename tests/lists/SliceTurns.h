// The event loop turned for windows that fill a slice at a time: until a window's slices are all
// in, or for a number of turns.
#pragma once

#include "lists/ui/SliceRunner.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace SliceTurns {

inline void untilFilled(const QWidget* window)
{
    for (int turn = 0; turn < 1000 && ListCode::slicesRunning(window); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(ListCode::slicesRunning(window));
}

// Each turn with the timers due in it: a slice waits a millisecond.
inline void turns(int count)
{
    int turned = 0;
    QObject context;
    std::function<void()> next = [&] {
        if (++turned < count)
            QTimer::singleShot(2, &context, next);
    };
    QTimer::singleShot(2, &context, next);
    while (turned < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace SliceTurns
