#include "core/WholeFileCheck.h"

#include "core/BackgroundCheck.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/db/WriteGate.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace WholeFileCheck {
namespace {

// Declared in this order so that the check has stopped before its gate goes.
struct Hold
{
    std::unique_ptr<Db::WriteGate> gate;
    std::unique_ptr<BackgroundCheck> check;
    std::vector<std::function<void()>> waiting;
    bool passedOnUiThread = false;
};

Hold& hold()
{
    return Session::current().part<Hold>();
}

void runWaiting(Hold& held)
{
    held.passedOnUiThread = true;
    const auto waiting = std::exchange(held.waiting, {});
    for (const auto& write : waiting) {
        try {
            write();
        } catch (const std::exception& e) {
            qCWarning(lcStartup).noquote() << "a write held for the check failed:" << e.what();
        }
    }
}

} // namespace

void start(const QString& path, std::function<QString(Db::Connection&)> job)
{
    Hold& held = hold();
    if (held.check)
        return;
    held.gate = std::make_unique<Db::WriteGate>(path);
    held.check = std::make_unique<BackgroundCheck>();
    BackgroundCheck* check = held.check.get();
    QObject::connect(check, &BackgroundCheck::finished, check, [](const QString& damage) {
        Hold& held = hold();
        if (damage.isEmpty())
            runWaiting(held);
        else
            held.waiting.clear();
    });
    Db::WriteGate* gate = held.gate.get();
    check->start(path, std::move(job), [gate](const QString& damage) {
        if (damage.isEmpty())
            gate->pass();
        else
            gate->shut(damage);
    });
}

void end()
{
    Hold& held = hold();
    held.check.reset();
    held.gate.reset();
    held.waiting.clear();
    held.passedOnUiThread = false;
}

BackgroundCheck* check()
{
    return hold().check.get();
}

bool passed()
{
    const Hold& held = hold();
    return !held.gate || held.gate->passed();
}

void whenPassed(std::function<void()> write)
{
    Hold& held = hold();
    if (!held.gate || held.passedOnUiThread) {
        write();
        return;
    }
    held.waiting.push_back(std::move(write));
}

} // namespace WholeFileCheck
