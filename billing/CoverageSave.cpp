#include "billing/CoverageSave.h"

#include "billing/CoverageSchedule.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"

#include <QLoggingCategory>
#include <utility>
#include <vector>

namespace CoverageSave {
namespace {

QString dateText(const QDate& day)
{
    return Db::jetFormat(day, QStringLiteral("Short Date")).toString();
}

// The period as it was loaded, "1/11/2024 - 30/11/2024", for a message naming it.
QString loadedText(const CoveragePeriod& period)
{
    const auto start = Db::tryDateFromSerial(period.loadedStart.toDouble());
    const auto end = Db::tryDateFromSerial(period.loadedEnd.toDouble());
    if (!start || !end)
        return {};
    return dateText(*start) + QStringLiteral(" - ") + dateText(*end);
}

// Writes the periods; the keys of the new ones come back by list index, to be given to them
// only once everything is committed.
std::vector<std::pair<int, QString>> writePeriods(Db::Connection& conn,
                                                  const CoverageSchedule& schedule)
{
    std::vector<std::pair<int, QString>> newKeys;
    for (int i = 0; i < schedule.periods.size(); ++i) {
        const CoveragePeriod& period = schedule.periods.at(i);
        if (period.deleted) {
            if (!period.coveragek.isEmpty())
                Db::updateRecord(
                    conn, QStringLiteral("delete from [contract coverage] where coveragek=?"),
                    {period.coveragek}, QStringLiteral("period of coverage"));
        } else if (period.coveragek.isEmpty()) {
            const QString key = DBCalls::insertkeyed(
                QStringLiteral("insert into [contract coverage] (db, contractk, startdate, "
                               "enddate) values(?,?,?,?)"),
                {DBCalls::gDB(), schedule.contractk, period.startdate, period.enddate},
                QStringLiteral("[contract coverage]"), false, QStringLiteral("coveragek"));
            if (key.isEmpty())
                throw Db::DbError(QStringLiteral("A new period of coverage was not stored."));
            newKeys.emplace_back(i, key);
        } else {
            // Only the ends moved here are written, each on condition it is as loaded.
            Db::updateChanged(conn,
                              {QStringLiteral("[contract coverage]"), QStringLiteral("coveragek"),
                               period.coveragek, QStringLiteral("period of coverage"),
                               loadedText(period)},
                              {{QStringLiteral("startdate"), QStringLiteral("Start"),
                                period.loadedStart, period.startdate},
                               {QStringLiteral("enddate"), QStringLiteral("End"), period.loadedEnd,
                                period.enddate}});
        }
    }
    return newKeys;
}

// Every uncharged row of the contract goes and the pending list comes back once, so that a
// row due today or earlier is never stored twice.
void writePayments(Db::Connection& conn, const CoverageSchedule& schedule)
{
    conn.execute(QStringLiteral("delete from [contract schedule] where contractk=? and "
                                "charged is null"),
                 {schedule.contractk});
    for (const PendingPayment& payment : schedule.payments) {
        conn.execute(QStringLiteral("insert into [contract schedule] (contractk, chargeon, "
                                    "description, recordAs, amount) values(?,?,?,?,?)"),
                     {schedule.contractk, payment.chargeon, payment.description,
                      payment.recordAs.isEmpty() ? QVariant() : QVariant(payment.recordAs),
                      QVariant::fromValue(payment.amount)});
    }
}

} // namespace

std::optional<Clash> findClash(const CoverageSchedule& schedule)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const CoveragePeriod& period : schedule.periods) {
        if (period.deleted)
            continue;
        const auto rows = conn.openRecordset(
            QStringLiteral("select c.contractconfigk, cc.startdate, cc.enddate from [contract] "
                           "c, [contract coverage] cc where c.k=cc.contractk and "
                           "c.contractconfigk=? and c.k<>? and cc.startdate<=? and "
                           "cc.enddate>=? and c.deleted is null"),
            {schedule.contractconfigk, schedule.contractk, period.enddate, period.startdate});
        if (!rows->eof())
            return Clash{rows->dateValue(QStringLiteral("startdate")).date(),
                         rows->dateValue(QStringLiteral("enddate")).date()};
    }
    return std::nullopt;
}

Outcome trySave(CoverageSchedule& schedule)
{
    try {
        if (const std::optional<Clash> clash = findClash(schedule)) {
            Dialogs::inform(QStringLiteral("Clash with another contract"),
                            QStringLiteral("Clashes with ") + dateText(clash->startdate) +
                                QStringLiteral(" - ") + dateText(clash->enddate),
                            Dialogs::Icon::Critical);
            return Outcome::NotSaved;
        }
        std::vector<std::pair<int, QString>> newKeys;
        {
            Db::Connection& conn = DBCalls::gConn();
            Db::Transaction tx(conn);
            newKeys = writePeriods(conn, schedule);
            writePayments(conn, schedule);
            Attendance::purgeDaysOutOfContract(false, schedule.contractconfigk);
            Attendance::addDaysOutOfContract(false, schedule.contractconfigk);
            tx.commit();
        }
        for (const auto& [index, key] : newKeys)
            schedule.periods[index].coveragek = key;
        // What is stored now is what a next save must find.
        for (CoveragePeriod& period : schedule.periods) {
            if (!period.deleted) {
                period.loadedStart = Db::toSerial(period.startdate);
                period.loadedEnd = Db::toSerial(period.enddate);
            }
        }
        return Outcome::Saved;
    } catch (const Db::RecordChangedError& e) {
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        return Outcome::Stale;
    } catch (const Db::RecordGoneError& e) {
        Dialogs::inform(QStringLiteral("Changes Not Saved"), e.message(), Dialogs::Icon::Warning);
        return Outcome::Stale;
    } catch (const talvora::Error& e) {
        qCWarning(lcBilling).noquote() << "coverage of a contract not saved:" << e.message();
        Dialogs::inform(QStringLiteral("Changes Not Saved"),
                        QStringLiteral("The changes to this contract's coverage and payments "
                                       "could not be saved, and nothing was changed:\n") +
                            e.message() + QStringLiteral("\n\nPlease try again."),
                        Dialogs::Icon::Critical);
        return Outcome::NotSaved;
    }
}

} // namespace CoverageSave
