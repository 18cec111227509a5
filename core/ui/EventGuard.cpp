/*
 * Runs a handler's work and turns what it throws into text, so that the guards answer true or
 * false. Both run() and runLogged() go through failureOf, whose null string stands for success. On
 * a failure run() rolls back the program connection before it shows the text or hands it on, while
 * runLogged() leaves an open transaction to its caller.
 */
#include "core/ui/EventGuard.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"

#include <QScopeGuard>

namespace EventGuard {
namespace {

// A count and not a flag, because guards nest: when an inner one ends, handling() must stay true
// for the outer one.
thread_local int t_handlersUnderWay = 0;

// Repeats until the connection reports no open transaction, so nested ones go too. An error raised
// here is only logged, so that the handler's own error still gets reported.
void rollBackOpenWork()
{
    try {
        Db::Connection& conn = DBCalls::gConn();
        while (conn.isOpen() && conn.inTransaction())
            conn.rollbackTrans();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "rolling back after an error failed:" << e.what();
    }
}

// The error's text for the user; empty when `work` ran through. `refused` tells a save refused
// because its record was changed or deleted elsewhere first: no fault of the program.
QString failureOf(const std::function<void()>& work, bool* refused = nullptr)
{
    ++t_handlersUnderWay;
    // Lowered on every way out of failureOf, so a message shown afterwards no longer counts as
    // this handler's work.
    const auto done = qScopeGuard([] { --t_handlersUnderWay; });
    try {
        work();
        return {};
    } catch (const Db::RecordElsewhereError& e) {
        if (refused)
            *refused = true;
        return e.message();
    } catch (const talvora::Error& e) {
        return e.message().isEmpty() ? QStringLiteral("Unexpected error") : e.message();
    } catch (const std::exception& e) {
        // A last resort: every error the program raises is a talvora::Error.
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("Unexpected error") : text;
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}
} // namespace

bool handling()
{
    return t_handlersUnderWay > 0;
}

bool run(const std::function<void()>& work)
{
    return run(lcUi(), work);
}

bool run(const QLoggingCategory& category, const std::function<void()>& work)
{
    bool refused = false;
    const QString failure = failureOf(work, &refused);
    if (failure.isNull())
        return true;
    // Comes before the message, so that no transaction is held open while the user reads it.
    rollBackOpenWork();
    if (refused) {
        qCInfo(category).noquote() << "save refused:" << failure;
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), failure, Dialogs::Icon::Warning);
        return false;
    }
    qCWarning(category).noquote() << "error in an event handler:" << failure;
    Dialogs::inform(QStringLiteral("Error"), failure, Dialogs::Icon::Critical);
    return false;
}

bool run(const std::function<void()>& work, const std::function<void(const QString&)>& report)
{
    const QString failure = failureOf(work);
    if (failure.isNull())
        return true;
    rollBackOpenWork();
    report(failure);
    return false;
}

bool runLogged(const QLoggingCategory& category, const QString& where,
               const std::function<void()>& work, QString* failure)
{
    const QString failed = failureOf(work);
    if (failure)
        *failure = failed;
    if (failed.isNull())
        return true;
    qCWarning(category).noquote() << "passed over an error of" << where << ":" << failed;
    return false;
}

} // namespace EventGuard
