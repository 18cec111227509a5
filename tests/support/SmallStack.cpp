/*
 * Runs the step on a thread of its own while the caller waits, and carries any exception back,
 * since one leaving the thread's function would end the program.
 */
#include "tests/support/SmallStack.h"

#include <QThread>
#include <exception>
#include <memory>

namespace testsupport {

void runOnSmallStack(const std::function<void()>& step)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Takes effect only if set before start().
    thread->setStackSize(SmallStackBytes);
    thread->start();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace testsupport
