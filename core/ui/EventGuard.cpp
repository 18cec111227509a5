#include "core/ui/EventGuard.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGuard, "talvora.ui")

namespace EventGuard {
namespace {
void rollBackOpenWork()
{
    try {
        Db::Connection& conn = DBCalls::gConn();
        while (conn.isOpen() && conn.inTransaction())
            conn.rollbackTrans();
    } catch (const std::exception& e) {
        qCWarning(lcGuard) << "rolling back after an error failed:" << e.what();
    }
}

void report(const QString& text)
{
    qCWarning(lcGuard) << "error in an event handler:" << text;
    Dialogs::inform(QStringLiteral("Error"), text, Dialogs::Icon::Critical);
}
} // namespace

bool run(const std::function<void()>& work)
{
    return run(work, report);
}

bool run(const std::function<void()>& work, const std::function<void(const QString&)>& report)
{
    try {
        work();
        return true;
    } catch (const Db::DbError& e) {
        rollBackOpenWork();
        report(e.message());
    } catch (const std::exception& e) {
        rollBackOpenWork();
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        rollBackOpenWork();
        report(QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace EventGuard
