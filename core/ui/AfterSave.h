// What follows a save that committed: its window's lists and other windows read again. A read
// that fails then is not the save's failure: the change is stored, and the user is told that it
// was saved and what could not be read, so that nobody makes the same change a second time.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

namespace AfterSave {

// How the user is told: "<saved>, but <unread> could not be <again> (<why>). <then>"
struct Told
{
    QString title;                                // "Holiday Saved"
    QString saved;                                // "The holiday was saved"
    QString unread;                               // "the holiday groupings"
    QString then = {};                            // what to do to see it all, may be empty
    QString again = QStringLiteral("read again"); // "worked out again" for a recalculation
};

// The message of a read that failed with `why` after the save.
QString text(const Told& told, const QString& why);

// Runs the reads (or the recalculation) that follow a commit. When they fail, the rest of them
// is passed over, the failure logged in `category` and the user told as above (a warning, not
// an error); returns false then.
bool refresh(const QLoggingCategory& category, const Told& told,
             const std::function<void()>& reads);

} // namespace AfterSave
