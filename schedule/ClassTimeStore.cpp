#include "schedule/ClassTimeStore.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QVariant>

namespace ClassTimeStore {
namespace {

QVariant nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

void save(SchedItem& item, const QList<ScannerWindows::Row>& scanners,
          const QList<ClassReportSchedule::Row>& reports)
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
        Db::updateRecord(conn,
                         QStringLiteral("update classtimes set [day]=?, [start time]=?, "
                                        "[duration]=?, [started]=?, [cancelled]=?, [recurtype]=?, "
                                        "recurfreq=?, [class]=?, [roomk]=?, [updated]=now(), "
                                        "holidays=?, points=?, extrafee=? where k=? and deleted "
                                        "is null"),
                         {item.day, item.start, item.duration, item.started, lastDate,
                          item.recurtype, item.recurfreq, item.classk, item.roomk, item.holidays,
                          item.points, nullWhenEmpty(item.extrafee), key},
                         QStringLiteral("class time"));
    }
    Db::updateRecord(conn, QStringLiteral("update classes set color=?, updated = now() where k=?"),
                     {item.classcolor, item.classk}, QStringLiteral("class"));
    Db::updateRecord(conn, QStringLiteral("update rooms set color=?, updated = now() where k=?"),
                     {item.roomcolor, item.roomk}, QStringLiteral("room"));
    ScannerWindows::saveRows(conn, key, scanners);
    ClassReportSchedule::save(key, reports);
    transaction.commit();
    item.k = key;
}

void removeItem(SchedItem::Kind kind, const QString& key)
{
    Db::Connection& conn = DBCalls::gConn();
    switch (kind) {
    case SchedItem::GradingEvent:
        Db::updateRecord(conn,
                         QStringLiteral("update [grading calendar] set updated=now(), "
                                        "cancelled=now() where k=? and cancelled is null"),
                         {key}, QStringLiteral("grading event"));
        return;
    case SchedItem::Holiday:
        Db::updateRecord(conn,
                         QStringLiteral("update tagdays set updated=now(), deleted=now() where "
                                        "k=? and deleted is null"),
                         {key}, QStringLiteral("holiday"));
        return;
    case SchedItem::ClassTime:
        break;
    }
    Db::updateRecord(conn,
                     QStringLiteral("update classtimes set updated=now(), deleted=now() where "
                                    "k=? and deleted is null"),
                     {key}, QStringLiteral("class time"));
}

void setLastLesson(const QString& classTimeKey, const QDate& lastLesson)
{
    Db::updateRecord(
        DBCalls::gConn(),
        QStringLiteral("update classtimes set updated=now(), cancelled=? where k=? and deleted "
                       "is null"),
        {lastLesson, classTimeKey}, QStringLiteral("class time"));
}

void keyRoomsAndClasses()
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("update rooms set k=db & '.' & id where k is null"));
    conn.execute(QStringLiteral("update classes set k=db & '.' & id where k is null"));
    transaction.commit();
}

std::optional<qint32> colourOf(Colour owner, const QString& key)
{
    auto rs = DBCalls::gConn().openRecordset(
        owner == Colour::Room ? QStringLiteral("select color from rooms where k=?")
                              : QStringLiteral("select color from classes where k=?"),
        {key});
    if (rs->eof())
        return std::nullopt;
    bool ok = false;
    const qint32 colour = rs->value(0).toInt(&ok);
    return ok ? std::optional<qint32>(colour) : std::nullopt;
}

} // namespace ClassTimeStore
