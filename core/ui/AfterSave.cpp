#include "core/ui/AfterSave.h"

#include "core/Dialogs.h"
#include "platform/base/Error.h"

namespace AfterSave {

QString text(const Told& told, const QString& why)
{
    QString said = QStringLiteral("%1, but %2 could not be read again (%3).")
                       .arg(told.saved, told.unread, why);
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
        qCWarning(category).noquote() << told.saved << "but not read again:" << e.message();
        Dialogs::inform(told.title, text(told, e.message()), Dialogs::Icon::Warning);
    }
    return false;
}

} // namespace AfterSave
