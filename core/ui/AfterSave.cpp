/*
 * Runs the reads after a commit and turns a talvora::Error into one text, logged and shown alike;
 * other exception types go through to the caller.
 */
#include "core/ui/AfterSave.h"

#include "core/Dialogs.h"
#include "platform/base/Error.h"

namespace AfterSave {

QString text(const Told& told, const QString& why)
{
    // One arg() call fills all four places, so a "%1" inside the error text stays as it is.
    QString said = QStringLiteral("%1, but %2 could not be %3 (%4).")
                       .arg(told.saved, told.unread, told.again, why);
    if (!told.then.isEmpty())
        said += QLatin1Char(' ') + told.then;
    return said;
}

bool refresh(const QLoggingCategory& category, const Told& told, const std::function<void()>& reads)
{
    try {
        reads();
        return true;
    } catch (const talvora::Error& e) {
        const QString said = text(told, e.message());
        qCWarning(category).noquote() << said;
        Dialogs::inform(told.title, said, Dialogs::Icon::Warning);
    }
    return false;
}

} // namespace AfterSave
