// A member's competition results as the member save writes them: new results are inserted with
// their own key, stored ones are rewritten, and deleted ones are stamped; nothing is ever
// removed from the table.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace CompResults {

struct Row
{
    QString key; // empty for a result not stored yet
    bool deleted = false;
    QDate when; // invalid: no date
    QString competition;
    QString division;
    QString result;
    QString points; // as typed: "12 pts"
};

// Writes every row for the member inside the caller's transaction: exactly empty texts as Null,
// the points as the number they begin with. A deleted row is stamped only while it is live, and
// its edits are not written. Returns each row's key afterwards, in the rows' order: the new key
// of an inserted row, the stored key otherwise. A failing statement raises MemberSaveError, and
// the caller's transaction takes back what was written.
QStringList save(const QString& memberKey, const QList<Row>& rows);

} // namespace CompResults
