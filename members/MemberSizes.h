// A member's default sizes as the member save writes them: one live row per size group, a
// change or a clearing stamps the group's live row and a new choice is a row of its own.
#pragma once

#include <QList>
#include <QString>

namespace MemberSizes {

struct Row
{
    QString group;   // the size group's key
    QString size;    // the size chosen now; empty for none
    QString oldsize; // the size stored for the member when the page was loaded or last saved
};

// Writes the groups whose size differs from the stored one, inside the caller's transaction,
// then gives every row inserted without a key its key. A failing statement raises
// MemberSaveError, and the caller's transaction takes back what was written.
void save(const QString& memberKey, const QList<Row>& rows);

} // namespace MemberSizes
