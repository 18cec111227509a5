#include "members/SaveStep.h"

#include "members/MemberSaveError.h"

namespace SaveStep {

void run(const QString& what, const std::function<void()>& work)
{
    try {
        work();
    } catch (const MemberSaveError&) {
        throw;
    } catch (const talvora::Error& error) {
        QString text = what;
        text[0] = text[0].toUpper();
        throw MemberSaveError(
            QStringLiteral("Save Student"),
            QStringLiteral("%1 could not be stored: %2\nThe member was not saved and nothing was "
                           "changed; your changes are still in the window.")
                .arg(text, error.message()),
            error.code());
    }
}

} // namespace SaveStep
