#include "devices/CheckIn.h"

#include "devices/ClassDays.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

#include <algorithm>

namespace CheckIn {
namespace {

bool checkIn(const Scan& scan, const QString& classTime, const QDate& day, const Actions& actions)
{
    const bool recorded =
        actions.record(scan.subject, classTime, day.day(), day.month(), day.year());
    actions.updateMemberArt(scan.subject, classTime);
    return recorded;
}

} // namespace

bool handlescan(Db::Connection& conn, const Scan& scan, const Actions& actions)
{
    if (!scan.isLive()) {
        if (scan.type != QLatin1String("1") || scan.target.isEmpty())
            return true;
        return checkIn(scan, scan.target, Db::fromSerial(scan.time).date(), actions);
    }
    if (actions.dispatch && actions.dispatch(scan.device, scan.type, scan.subject, scan.code))
        return true;
    if (scan.type != QLatin1String("1"))
        return true;
    const QDateTime now = Clock::now();
    const int minute = now.time().hour() * 60 + now.time().minute();
    auto rs = conn.openRecordset(
        QStringLiteral("SELECT ClassScanners.*, [start time]-[minutesbeforestart] AS [from], "
                       "[start time]-[minutesbeforestart]+[minutes] AS [to] From ClassScanners "
                       "WHERE inputk=? and [start time]-[minutesbeforestart]<=? AND "
                       "[start time]-[minutesbeforestart]+[minutes]>?"),
        {scan.device, minute, minute});
    for (; !rs->eof(); rs->moveNext()) {
        if (ClassDays::meetsOn(*rs, now.date()))
            return checkIn(scan, rs->text(QStringLiteral("classtimek")), now.date(), actions);
    }
    return true;
}

QString artOfClassTime(Db::Connection& conn, const QString& classTime)
{
    auto rs = conn.openRecordset(
        QStringLiteral("SELECT art FROM ClassTimes INNER JOIN Classes ON ClassTimes.class = "
                       "Classes.k WHERE ClassTimes.k=?"),
        {classTime});
    return rs->eof() ? QString() : rs->textOr(QStringLiteral("art"), QString());
}

int replay(Db::Connection& conn, const std::function<bool(const Scan&)>& handle)
{
    static const QStringList Fields = {QStringLiteral("k"),       QStringLiteral("target"),
                                       QStringLiteral("theType"), QStringLiteral("s"),
                                       QStringLiteral("HASH"),    QStringLiteral("stamp")};
    auto rs = conn.openNative(
        QStringLiteral("SELECT rowid AS rid, k, target, theType, s, HASH, stamp FROM scanned "
                       "ORDER BY stamp"));
    int deleted = 0;
    const auto remove = [&](qint64 rowid) {
        deleted +=
            int(conn.execNative(QStringLiteral("DELETE FROM scanned WHERE rowid=?"), {rowid}));
    };
    for (; !rs->eof(); rs->moveNext()) {
        const qint64 rowid = rs->longValue(QStringLiteral("rid"));
        const bool incomplete = std::any_of(Fields.begin(), Fields.end(),
                                            [&](const QString& f) { return rs->isNull(f); });
        if (incomplete) {
            qCWarning(lcDevices).noquote()
                << QStringLiteral("A stored scan with a missing value was removed (device %1, "
                                  "type %2).")
                       .arg(rs->textOr(QStringLiteral("k"), QStringLiteral("none")),
                            rs->textOr(QStringLiteral("theType"), QStringLiteral("none")));
            remove(rowid);
            continue;
        }
        const Scan scan{
            rs->text(QStringLiteral("k")),       rs->text(QStringLiteral("target")),
            rs->text(QStringLiteral("theType")), rs->text(QStringLiteral("s")),
            rs->text(QStringLiteral("HASH")),    rs->doubleValue(QStringLiteral("stamp"))};
        try {
            if (handle(scan))
                remove(rowid);
        } catch (const std::exception& e) {
            qCWarning(lcDevices).noquote()
                << QStringLiteral("A stored scan of device %1 stays for the next try: %2")
                       .arg(scan.device, QString::fromUtf8(e.what()));
        }
    }
    return deleted;
}

} // namespace CheckIn
