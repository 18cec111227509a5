/*
 * Runs one piece of work and turns a general failure into a MemberSaveError worded for the user.
 * run and read share one helper and differ only in the verb of the message.
 */
#include "members/SaveStep.h"

#include "members/MemberSaveError.h"
#include "platform/db/OneRecord.h"

namespace SaveStep {
namespace {

void guarded(const QString& what, const QString& failed, const std::function<void()>& work)
{
    try {
        work();
    } catch (const MemberSaveError&) {
        // An inner step's error passes unchanged, so its text is not wrapped twice.
        throw;
    } catch (const Db::RecordElsewhereError&) {
        throw; // names the record already, and is no fault of the save
    } catch (const talvora::Error& error) {
        QString text = what;
        // Needs a text that is not empty; "the member's sizes" becomes "The member's sizes could
        // not be stored".
        text[0] = text[0].toUpper();
        throw MemberSaveError(
            QStringLiteral("Save Student"),
            QStringLiteral("%1 could not be %2: %3\nThe member was not saved and nothing was "
                           "changed; your changes are still in the window.")
                .arg(text, failed, error.message()),
            error.code());
    }
}

} // namespace

void run(const QString& what, const std::function<void()>& work)
{
    guarded(what, QStringLiteral("stored"), work);
}

void read(const QString& what, const std::function<void()>& work)
{
    guarded(what, QStringLiteral("read"), work);
}

} // namespace SaveStep
