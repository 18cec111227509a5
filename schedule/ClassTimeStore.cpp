#include "schedule/ClassTimeStore.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QVariant>

namespace ClassTimeStore {
namespace {

QVariant nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void save(SchedItem& item)
{
    Db::Connection& conn = DBCalls::gConn();
    const QVariant lastDate = item.hasend ? QVariant(item.cancelled) : QVariant();
    QString key = item.k;
    Db::Transaction transaction(conn);
    if (key.isEmpty()) {
        key = DBCalls::insertkeyed(
            QStringLiteral("insert into classtimes (db, [day], [start time], duration, started, "
                           "cancelled, recurtype, recurfreq, [class], roomk, holidays, points, "
                           "extrafee) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {DBCalls::gDB(), item.day, item.start, item.duration, item.started, lastDate,
             item.recurtype, item.recurfreq, item.classk, item.roomk, item.holidays, item.points,
             nullWhenEmpty(item.extrafee)},
            QStringLiteral("classtimes"), true);
    } else {
        conn.execute(QStringLiteral("update classtimes set [day]=?, [start time]=?, [duration]=?, "
                                    "[started]=?, [cancelled]=?, [recurtype]=?, recurfreq=?, "
                                    "[class]=?, [roomk]=?, [updated]=now(), holidays=?, "
                                    "points=?, extrafee=? where k=?"),
                     {item.day, item.start, item.duration, item.started, lastDate, item.recurtype,
                      item.recurfreq, item.classk, item.roomk, item.holidays, item.points,
                      nullWhenEmpty(item.extrafee), key});
    }
    conn.execute(QStringLiteral("update classes set color=?, updated = now() where k=?"),
                 {item.classcolor, item.classk});
    conn.execute(QStringLiteral("update rooms set color=?, updated = now() where k=?"),
                 {item.roomcolor, item.roomk});
    transaction.commit();
    item.k = key;
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch found = number.match(text);
    return found.hasMatch() ? found.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace ClassTimeStore
