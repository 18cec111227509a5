/*
 * Keeps one write gate and one background check for the session and ties them together: an empty
 * damage text from the check passes the gate, and a text with a description shuts it.
 */
#include "core/WholeFileCheck.h"

#include "core/BackgroundCheck.h"
#include "core/Session.h"
#include "platform/db/WriteGate.h"

#include <memory>
#include <utility>

namespace WholeFileCheck {
namespace {

// Declared in this order so that the check has stopped before its gate goes.
struct Hold
{
    std::unique_ptr<Db::WriteGate> gate;
    std::unique_ptr<BackgroundCheck> check;
};

Hold& hold()
{
    return Session::current().part<Hold>();
}

} // namespace

void start(const QString& path, std::function<QString(Db::Connection&)> job)
{
    Hold& held = hold();
    if (held.check)
        return;
    held.gate = std::make_unique<Db::WriteGate>(path);
    held.check = std::make_unique<BackgroundCheck>();
    Db::WriteGate* gate = held.gate.get();
    held.check->start(path, std::move(job), [gate](const QString& damage) {
        if (damage.isEmpty())
            gate->pass();
        else
            gate->shut(damage);
    });
}

void end()
{
    Hold& held = hold();
    // The check goes first because its callback holds a bare pointer to the gate. With both gone,
    // start may run again.
    held.check.reset();
    held.gate.reset();
}

BackgroundCheck* check()
{
    return hold().check.get();
}

} // namespace WholeFileCheck
