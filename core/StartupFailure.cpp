#include "core/StartupFailure.h"

#include "core/Dialogs.h"
#include "core/Log.h"

namespace StartupFailure {
namespace {
int& status()
{
    static int s = 0;
    return s;
}
} // namespace

void report(const QString& title, const QString& message)
{
    status() = 1;
    // One line, so that whoever reads standard error or the log sees the whole message.
    const QString line = QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    qCCritical(lcErrors).noquote() << title + QStringLiteral(": ") + line;
    Dialogs::ask({title, message, Dialogs::Icon::Critical, Dialogs::Ok});
}

int exitStatus()
{
    return status();
}

void reset()
{
    status() = 0;
}

} // namespace StartupFailure
