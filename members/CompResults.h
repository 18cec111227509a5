// A member's competition results as the member save writes them: new results are inserted with
// their own key, the fields edited of stored ones are written on condition that the file still
// holds what was read, and deleted ones are stamped; nothing is ever removed from the table.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
    // A stored result's fields as read and as the page showed them once filled (values()), for
    // the save to write only what was edited, on condition that the file still holds them.
    QVariantList read;
    QVariantList shown;
};

// The result's fields as they are stored: its date, competition, division, result and points.
QVariantList values(const Row& row);

// Writes every row for the member inside the caller's transaction: exactly empty texts as Null,
// the points as the number they begin with. A deleted row is stamped only while it is live, and
// its edits are not written; a row left as shown is not written at all. A field edited here
// and changed elsewhere raises Db::RecordChangedError, and an edited result deleted elsewhere
// Db::RecordGoneError, each naming the result. Returns each row's key afterwards, in the rows'
// order: the new key of an inserted row, the stored key otherwise. A failing statement raises
// MemberSaveError, and the caller's transaction takes back what was written.
QStringList save(const QString& memberKey, const QList<Row>& rows);

} // namespace CompResults
