/*
 * Turns the scans of check-in devices into attendance. handlescan sorts them: a live scan is first
 * offered to the dispatch action and then matched to a scan window of its device, while any other
 * brings its own class time and date. Either way refusal must find nothing against the scan before
 * checkIn calls the record action. Scans stored in the table scanned are listed by replay and
 * taken one at a time by replayOne, which hands each to the given handler and, in the same
 * transaction, deletes the row, sets it aside or leaves it.
 */
#include "devices/CheckIn.h"

#include "devices/ClassDays.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/db/ValueText.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace CheckIn {
namespace {

// "<site code>.<id>", as every record key of the school is made.
bool hasKeyForm(const QString& key)
{
    // Both parts around a single dot are needed: "A1.205" passes, while "205", ".205" and "A1.2.5"
    // do not.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*\\.[A-Za-z0-9_-]+$"));
    return key.size() <= LongestKey && form.match(key).hasMatch();
}

Result refused(const QString& reason)
{
    return {Result::Refused, reason};
}

// The scan has passed refusal() for this class time and day.
Result checkIn(const Scan& scan, const QString& classTime, const QDate& day, bool inactive,
               const Actions& actions)
{
    const bool recorded =
        actions.record(scan.subject, classTime, day.day(), day.month(), day.year());
    if (recorded && inactive)
        qCWarning(lcDevices).noquote()
            << QStringLiteral("Device %1 checked in member %2, who is not active, at class "
                              "time %3 on %4.")
                   .arg(shown(scan.device), scan.subject, classTime, day.toString(Qt::ISODate));
    // Recorded is recorded: what the open windows are told after it cannot undo the check-in,
    // and a stored scan failed here would be recorded a second time on the next try.
    try {
        // Called even when record returned false; only the handling of an error differs between
        // the two cases.
        actions.queueMember(scan.subject, classTime);
    } catch (const std::exception& e) {
        // With nothing recorded, a second try cannot record the scan twice, so the error goes on
        // to the caller.
        if (!recorded)
            throw;
        qCWarning(lcDevices).noquote()
            << QStringLiteral("Device %1 checked in member %2 at class time %3, but the open "
                              "windows could not be told: %4")
                   .arg(shown(scan.device), scan.subject, classTime, QString::fromUtf8(e.what()));
        if (actions.savedButUntold)
            actions.savedButUntold(scan, QString::fromUtf8(e.what()));
    }
    // Failed is kept apart from Refused because replayOne sets a refused row aside for good, but
    // leaves a failed one for the next try.
    return {recorded ? Result::Done : Result::Failed, {}};
}

} // namespace

QString shown(const QString& value)
{
    // Keeps device text short and printable in log lines and reasons: a value of 55 characters
    // shows its first 40, then "... (55 characters)".
    constexpr int Longest = 40;
    QString text = value.left(Longest);
    for (QChar& c : text) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    if (value.size() > Longest)
        text += QStringLiteral("... (%1 characters)").arg(value.size());
    return text.isEmpty() ? QStringLiteral("(none)") : text;
}

// Gives the reason to turn the scan down, or an empty text when it may go on; the first check that
// fails supplies the reason. With an empty classTime only the member and the day are checked,
// which is what handlescan needs for a live scan, whose class time is not known yet.
QString refusal(Db::Connection& conn, const QString& member, const QString& classTime,
                const QDate& day, bool* inactive)
{
    if (member.isEmpty())
        return QStringLiteral("the scan names no member");
    if (!hasKeyForm(member))
        return QStringLiteral("the member key \"%1\" is not a record key").arg(shown(member));
    auto who = conn.openRecordset(QStringLiteral("select active from members where k=?"), {member});
    if (who->eof())
        return QStringLiteral("no member has the key %1").arg(member);
    // Being inactive is no reason to refuse: the flag is only handed back, and checkIn logs it
    // once the attendance is recorded. It is left untouched when the member is not found.
    if (inactive)
        *inactive = !who->boolValue(QStringLiteral("active"));
    const QDate today = Clock::today();
    // Both ends are included: if OldestScanDays were 7 and today the 20th, the 13th would pass and
    // the 12th would not.
    if (!day.isValid() || day < today.addDays(-OldestScanDays) ||
        day > today.addDays(LatestScanDays))
        return QStringLiteral("the scan's date %1 is not within %2 days before today and %3 "
                              "after it")
            .arg(day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("(none)"))
            .arg(OldestScanDays)
            .arg(LatestScanDays);
    if (classTime.isEmpty())
        return {};
    if (!hasKeyForm(classTime))
        return QStringLiteral("the class time key \"%1\" is not a record key")
            .arg(shown(classTime));
    auto lesson = conn.openRecordset(
        QStringLiteral("select day, started, cancelled, recurtype, recurfreq from ClassTimes "
                       "where k=? and deleted is null"),
        {classTime});
    if (lesson->eof())
        return QStringLiteral("no class time has the key %1").arg(classTime);
    if (!ClassDays::meetsOn(*lesson, day))
        return QStringLiteral("class time %1 does not meet on %2")
            .arg(classTime, day.toString(Qt::ISODate));
    return {};
}

Result handlescan(Db::Connection& conn, const Scan& scan, const Actions& actions)
{
    // A scan that is not live names its class time itself, so dispatch is not asked and no scan
    // window is looked for.
    if (!scan.isLive()) {
        if (scan.type != QLatin1String("1") || scan.target.isEmpty())
            return {};
        // A time that gives no date becomes an invalid day, which refusal turns down and shows as
        // "(none)".
        const QDate day = Db::tryDateFromSerial(scan.time).value_or(QDate());
        bool inactive = false;
        if (const QString why = refusal(conn, scan.subject, scan.target, day, &inactive);
            !why.isEmpty())
            return refused(why);
        return checkIn(scan, scan.target, day, inactive, actions);
    }
    // dispatch sees live scans of every type and may take them whole; only those it leaves go on
    // to the check-in below.
    if (actions.dispatch && actions.dispatch(scan.device, scan.type, scan.subject, scan.code))
        return {};
    if (scan.type != QLatin1String("1"))
        return {};
    // One reading of the clock serves both the day and the minute, so a scan around midnight
    // cannot pair one day's date with the other day's minute.
    const QDateTime now = Clock::now();
    // A member not believed is refused before any scan window is looked for.
    bool inactive = false;
    if (const QString why = refusal(conn, scan.subject, QString(), now.date(), &inactive);
        !why.isEmpty())
        return refused(why);
    // Minutes since midnight, to compare with the window in the query. With a start time of 1080,
    // 15 minutes before the start and a length of 30, the window runs from 1065 to 1095: a scan at
    // 17:45 (1065) is in, one at 18:15 (1095) is out.
    const int minute = now.time().hour() * 60 + now.time().minute();
    auto rs = conn.openRecordset(
        QStringLiteral("SELECT ClassScanners.*, [start time]-[minutesbeforestart] AS [from], "
                       "[start time]-[minutesbeforestart]+[minutes] AS [to] From ClassScanners "
                       "WHERE inputk=? and [start time]-[minutesbeforestart]<=? AND "
                       "[start time]-[minutesbeforestart]+[minutes]>?"),
        {scan.device, minute, minute});
    // The query settles only the device and the time of day; the weekday or recurrence is tested
    // here. The first window that meets today takes the scan, and later ones are not tried.
    for (; !rs->eof(); rs->moveNext()) {
        if (ClassDays::meetsOn(*rs, now.date()))
            return checkIn(scan, rs->text(QStringLiteral("classtimek")), now.date(), inactive,
                           actions);
    }
    return {};
}

QString artOfClassTime(Db::Connection& conn, const QString& classTime)
{
    auto rs = conn.openRecordset(
        QStringLiteral("SELECT art FROM ClassTimes INNER JOIN Classes ON ClassTimes.class = "
                       "Classes.k WHERE ClassTimes.k=?"),
        {classTime});
    // A class time that is unknown, or whose class has no row, gives an empty text.
    return rs->eof() ? QString() : rs->textOr(QStringLiteral("art"), QString());
}

QList<qint64> storedScans(Db::Connection& conn)
{
    // Oldest stamp first, so that the scans are replayed in the order they were made. The row ids
    // are copied out before any scan is handled, because replayOne changes this same table.
    auto rs = conn.openNative(
        QStringLiteral("SELECT rowid AS rid FROM scanned WHERE refused IS NULL ORDER BY stamp"));
    QList<qint64> rows;
    for (; !rs->eof(); rs->moveNext())
        rows << rs->longValue(QStringLiteral("rid"));
    return rows;
}

Replayed replayOne(Db::Connection& conn, qint64 rowid,
                   const std::function<Result(const Scan&)>& handle,
                   const std::function<void()>& committed)
{
    static const QStringList Fields = {QStringLiteral("k"),       QStringLiteral("target"),
                                       QStringLiteral("theType"), QStringLiteral("s"),
                                       QStringLiteral("HASH"),    QStringLiteral("stamp")};
    auto rs = conn.openNative(QStringLiteral("SELECT k, target, theType, s, HASH, stamp FROM "
                                             "scanned WHERE rowid=? AND refused IS NULL"),
                              {rowid});
    // Taken or set aside since the rows were listed.
    if (rs->eof())
        return Replayed::Gone;
    const QString device = rs->textOr(QStringLiteral("k"), QString());
    // Kept in the table for the desk to see, and never tried again.
    const auto setAside = [&](const QString& why) {
        // Once refused is filled, storedScans and the query above both pass the row over.
        conn.execNative(QStringLiteral("UPDATE scanned SET refused=? WHERE rowid=?"), {why, rowid});
        qCWarning(lcDevices).noquote()
            << QStringLiteral("A stored scan of device %1 was refused and set aside: %2.")
                   .arg(shown(device), why);
        return Replayed::SetAside;
    };
    // Checked before the fields are read below; when several are null, the first in the order of
    // Fields is named in the reason.
    const auto missing =
        std::find_if(Fields.begin(), Fields.end(), [&](const QString& f) { return rs->isNull(f); });
    if (missing != Fields.end())
        return setAside(QStringLiteral("its %1 is missing").arg(*missing));
    // Read again, a stamp that is no number would fail every two seconds for ever.
    const QVariant stamp = rs->value(QStringLiteral("stamp"));
    const std::optional<double> time = Db::valueNumber(stamp);
    if (!time) {
        const QString what = stamp.typeId() == QMetaType::QByteArray
                                 ? QStringLiteral("(%1 bytes)").arg(stamp.toByteArray().size())
                                 : QStringLiteral("\"%1\"").arg(shown(Db::valueText(stamp)));
        return setAside(QStringLiteral("its stamp %1 is not a number").arg(what));
    }
    const Scan scan{device,
                    rs->text(QStringLiteral("target")),
                    rs->text(QStringLiteral("theType")),
                    rs->text(QStringLiteral("s")),
                    rs->text(QStringLiteral("HASH")),
                    *time};
    // The read is finished before the same row is deleted or updated. setAside still works
    // afterwards, since it uses the copied device and not the recordset.
    rs.reset();
    // The outcome unless the handler reports Done or Refused: the row is left as it is and comes
    // up again at the next replay.
    Replayed done = Replayed::Stays;
    try {
        // The scan's attendance and the row's deletion: one commit, and one wait for the disk.
        Db::Transaction transaction(conn);
        const Result result = handle(scan);
        if (result.outcome == Result::Done) {
            // A row taken since it was read refuses the recording too, so it is not made twice.
            Db::updateLiveRow(conn, QStringLiteral("scanned"),
                              QStringLiteral("DELETE FROM scanned WHERE rowid=?"), {rowid},
                              QStringLiteral("The stored scan was taken meanwhile."));
            done = Replayed::Deleted;
        } else if (result.outcome == Result::Refused) {
            // Runs inside the transaction here, so the mark is committed together with whatever
            // the handler wrote.
            done = setAside(result.reason);
        }
        transaction.commit();
    } catch (const std::exception& e) {
        qCWarning(lcDevices).noquote()
            << QStringLiteral("A stored scan of device %1 stays for the next try: %2")
                   .arg(shown(device), QString::fromUtf8(e.what()));
        // Holds even if done was already Deleted: when the commit itself throws, the deletion has
        // not been confirmed.
        return Replayed::Stays;
    }
    // Called outside the try, so that an error in it is not taken for a failed scan. It also
    // follows a commit that left the row in place, but not a row that was gone, set aside before
    // the handler ran, or ended in an exception.
    if (committed)
        committed();
    return done;
}

int replay(Db::Connection& conn, const std::function<Result(const Scan&)>& handle, int* left,
           const std::function<void()>& committed)
{
    int deleted = 0;
    int stay = 0;
    // Each row has a transaction of its own, so a scan that fails does not hold back those after
    // it.
    for (const qint64 rowid : storedScans(conn)) {
        const Replayed done = replayOne(conn, rowid, handle, committed);
        // Each comparison adds 1 or 0, and rows gone or set aside enter neither count: of five
        // rows with two deleted, one set aside and two staying, the result is 2 and left receives
        // 2.
        deleted += done == Replayed::Deleted;
        stay += done == Replayed::Stays;
    }
    if (left)
        *left = stay;
    return deleted;
}

} // namespace CheckIn
