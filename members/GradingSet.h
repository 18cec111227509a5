// The grading rows a member window holds: every live gradings row of the member, of every art,
// kept with the window's edits, new rows and deletion stamps until the member is saved, when
// they are written in one batch inside the save's transaction.
#pragma once

#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>

namespace Db {
class Connection;
}

class GradingSet
{
public:
    // The member's live rows; a member without a key yet starts with none.
    GradingSet(Db::Connection& conn, const QString& memberKey);
    ~GradingSet();
    GradingSet(const GradingSet&) = delete;
    GradingSet& operator=(const GradingSet&) = delete;

    struct Row
    {
        qint64 bookmark = 0; // finds the row again whatever the order
        QVariant k;          // Null until the save keys a new row
        QVariant id;
        QString grading; // the event's key; "" for none
        QDateTime when;  // invalid when the row has no date
        QString result;  // the belt reached; "" for none
        QString venue;   // the location's key; "" for none
    };
    // The live rows of the art, newest first; rows of the same time keep the order they came in.
    QList<Row> rows(const QString& artKey);
    // Whether a live row of the art is an entry in the event.
    bool entered(const QString& artKey, const QString& eventKey);
    // A new row of the art with its event, time and level ("" for no event or level); its
    // bookmark.
    qint64 add(const QString& artKey, const QString& eventKey, const QDateTime& when,
               const QString& level);

    // Sets a column of the row; "" stores Null. A date counts as the same when it falls on the
    // day already held, so that a time of day is not lost to a date edit. False when nothing
    // changed: the row holds the value already, or the bookmark names no row.
    bool set(qint64 bookmark, const QString& column, const QVariant& value);
    // The row's value of a column; Null when the bookmark names no row.
    QVariant value(qint64 bookmark, const QString& column);
    // Stamps the row deleted; false when the bookmark names no row.
    bool stamp(qint64 bookmark);

    // Writes every row, stamped ones included, for the member inside the caller's transaction:
    // each row belongs to the member and the site, and a new row gets the key made of its site
    // and the id the write gave it. A stored row edited here that was deleted elsewhere since is
    // refused (Db::RecordGoneError) before anything is written.
    void save(const QString& memberKey);
    // What a save whose transaction rolled back puts back, so that its writes are pending again
    // and its edited rows are checked again at the next save.
    struct Kept
    {
        std::shared_ptr<const Db::Recordset::BatchState> rows;
        QSet<QString> edited;
    };
    std::shared_ptr<const Kept> keep() const;
    void restore(const Kept& state);

private:
    bool seek(qint64 bookmark);
    void checkStillThere() const;
    std::unique_ptr<Db::Recordset> m_set;
    // The keys of the stored rows edited since they were read or last saved.
    QSet<QString> m_edited;
};
