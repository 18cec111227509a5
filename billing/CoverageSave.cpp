/*
 * Saves an edited CoverageSchedule to the database. trySave first looks for a clash with other
 * contracts, then writes periods and payments and renews the days out of contract in one
 * transaction. The writers take the schedule as const and hand back the new keys and ids by list
 * index, so a failed save leaves the schedule in memory as it was. Changes to stored rows are
 * checked against the values loaded earlier, and a row changed, charged or deleted meanwhile stops
 * the whole save. After the commit, the loaded values are renewed for the next save.
 */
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
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"

#include <QLoggingCategory>
#include <QSet>
#include <QStringList>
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
    // When either end does not convert to a day, the text is empty rather than half a range.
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
            // A period both added and deleted since the last save has no key and no row, so there
            // is nothing to delete.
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
            // A missing key counts as a failed insert. Throwing here leaves trySave's block before
            // the commit, so the periods already written do not stay on their own.
            if (key.isEmpty())
                throw Db::DbError(QStringLiteral("A new period of coverage was not stored."));
            newKeys.emplace_back(i, key);
        } else {
            // Only the ends moved here are written, each on condition it is as loaded.
            const Db::EditedRecord record{QStringLiteral("[contract coverage]"),
                                          QStringLiteral("coveragek"), period.coveragek,
                                          QStringLiteral("period of coverage"), loadedText(period)};
            try {
                Db::updateChanged(conn, record,
                                  {{QStringLiteral("startdate"), QStringLiteral("Start"),
                                    period.loadedStart, period.startdate},
                                   {QStringLiteral("enddate"), QStringLiteral("End"),
                                    period.loadedEnd, period.enddate}});
            } catch (const Db::RecordGoneError& gone) {
                // The error is raised again with a message built from this record, which names the
                // period by its loaded dates; the SQL of the first error is carried along.
                throw Db::RecordGoneError(Db::recordGoneMessage(record), 0, gone.sql());
            }
        }
    }
    return newKeys;
}

const QString kSchedule = QStringLiteral("[contract schedule]");

// The stored payment in the user's words, as it was loaded: "2nd Instalment due 1/12/2024".
QString paymentName(const PendingPayment& payment)
{
    // loaded is read by position, in the order paymentFields lists its fields: 0 due day, 1
    // amount, 2 description, 3 fee. value() gives an empty variant for a position that is not
    // there, as in a payment never stored.
    const QString description = payment.loaded.value(2).toString().trimmed();
    const auto day = Db::tryDateFromSerial(payment.loaded.value(0).toDouble());
    const QString due = day ? QStringLiteral("due ") + dateText(*day) : QString();
    // Either part may be missing: without a description the name is just "due 1/12/2024", without
    // a due day just the description, and without both it is empty.
    if (description.isEmpty())
        return due;
    return due.isEmpty() ? description : description + QLatin1Char(' ') + due;
}

Db::EditedRecord paymentRecord(const PendingPayment& payment)
{
    return {kSchedule, QStringLiteral("id"), payment.id, QStringLiteral("payment"),
            paymentName(payment)};
}

// The fields of the payment, each with its value as loaded and as it is to be stored.
std::vector<Db::FieldEdit> paymentFields(const PendingPayment& payment)
{
    // A due day read with a time of day is the same day still.
    const QVariant loadedDay = payment.loaded.value(0);
    const auto day = Db::tryDateFromSerial(loadedDay.toDouble());
    const bool sameDay = !loadedDay.isNull() && day && *day == payment.chargeon;
    // The order of these fields is fixed by their users: loaded is read and refilled in it, and
    // writePayments picks the amount as fields[1] and the fee as fields[3]. A new field belongs at
    // the end. An empty fee is stored as Null.
    return {{QStringLiteral("chargeon"), QStringLiteral("due day"), loadedDay,
             sameDay ? loadedDay : QVariant(payment.chargeon)},
            {QStringLiteral("amount"), QStringLiteral("amount"), payment.loaded.value(1),
             QVariant::fromValue(payment.amount)},
            {QStringLiteral("description"), QStringLiteral("description"), payment.loaded.value(2),
             payment.description},
            {QStringLiteral("recordas"), QStringLiteral("fee"), payment.loaded.value(3),
             payment.recordAs.isEmpty() ? QVariant() : QVariant(payment.recordAs)}};
}

// A stored payment the save rewrites or removes must still be there and pending: one charged
// or deleted meanwhile refuses the whole save, by name.
void requirePending(Db::Connection& conn, const PendingPayment& payment)
{
    const QVariantList stored =
        Db::storedFields(conn, paymentRecord(payment), {QStringLiteral("charged")});
    // No values back means the row is gone, and a charged value that is not Null means it has been
    // charged; only a row with Null there passes. Giving arg both texts at once fills the two
    // places in one pass, so a "%2" inside a description is left alone.
    if (stored.isEmpty() || !stored.front().isNull())
        throw Db::RecordGoneError(
            QStringLiteral("The payment \"%1\" was %2 since it was shown here, so nothing was "
                           "saved. The contract is shown now as it is stored; make your change "
                           "again if it is still wanted.")
                .arg(paymentName(payment), stored.isEmpty() ? QStringLiteral("deleted elsewhere")
                                                            : QStringLiteral("charged")));
}

// A payment no longer due goes only as it was loaded: a change made to it elsewhere is not
// lost without a word.
void deletePayment(Db::Connection& conn, const PendingPayment& payment)
{
    // This comes ahead of the field comparison so that a payment charged or deleted meanwhile is
    // reported as such and not as a changed field.
    requirePending(conn, payment);
    const Db::EditedRecord record = paymentRecord(payment);
    const std::vector<Db::FieldEdit> fields = paymentFields(payment);
    QStringList columns;
    for (const Db::FieldEdit& field : fields)
        columns << field.column;
    // The columns are asked for in the order of fields, which lets the loop below compare the two
    // lists by index.
    const QVariantList stored = Db::storedFields(conn, record, columns);
    for (size_t i = 0; i < fields.size(); ++i) {
        // The first field that differs ends the save and is named in the message.
        if (!Db::sameStored(stored.value(qsizetype(i)), fields[i].loaded))
            throw Db::RecordChangedError(Db::recordChangedMessage(record, fields[i].label),
                                         fields[i].label, QString());
    }
    // The charged test is repeated in the statement itself, so a payment charged after the checks
    // above keeps its row.
    Db::updateRecord(conn,
                     QStringLiteral("delete from [contract schedule] where id=? and "
                                    "charged is null"),
                     {payment.id}, QStringLiteral("payment"));
}

// Only the payments that change are written: a stored row no longer listed is deleted, a
// listed one is updated in the fields changed here (each on condition it is as loaded), a new
// one inserted. The ids of the new rows come back by list index.
std::vector<std::pair<int, QVariant>> writePayments(Db::Connection& conn,
                                                    const CoverageSchedule& schedule)
{
    // The ids still in use are gathered first. A payment that took over a replaced one's row
    // carries its id, so that row is updated below and not deleted.
    QSet<qint64> listed;
    for (const PendingPayment& payment : schedule.payments) {
        if (!payment.id.isNull())
            listed.insert(payment.id.toLongLong());
    }
    // storedPayments holds the rows as of the load or the last save, so a row found there but not
    // in listed was dropped by the edits.
    for (const PendingPayment& stored : schedule.storedPayments) {
        if (!stored.id.isNull() && !listed.contains(stored.id.toLongLong()))
            deletePayment(conn, stored);
    }
    std::vector<std::pair<int, QVariant>> newIds;
    for (int i = 0; i < schedule.payments.size(); ++i) {
        const PendingPayment& payment = schedule.payments.at(i);
        const std::vector<Db::FieldEdit> fields = paymentFields(payment);
        if (payment.id.isNull()) {
            conn.execute(QStringLiteral("insert into [contract schedule] (contractk, chargeon, "
                                        "description, recordAs, amount) values(?,?,?,?,?)"),
                         {schedule.contractk, payment.chargeon, payment.description,
                          fields[3].value, fields[1].value});
            // The identity has to be read straight after its own insert, since the next insert on
            // the connection would replace it.
            newIds.emplace_back(i, conn.lastIdentity());
        } else if (!Db::changedFields(fields).empty()) {
            // Only a payment with changed fields is checked. One left as it was may have been
            // charged meanwhile without stopping the save.
            requirePending(conn, payment);
            Db::updateChanged(conn, paymentRecord(payment), fields);
        }
    }
    return newIds;
}

} // namespace

std::optional<Clash> findClash(const CoverageSchedule& schedule)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const CoveragePeriod& period : schedule.periods) {
        if (period.deleted)
            continue;
        // Two periods overlap when each starts no later than the other ends, which is why this
        // period's end is bound before its start. For 1-30 November, another contract's cover from
        // 30 November clashes and cover from 1 December does not. Members play no part: another
        // live contract of the same requirement is enough.
        const auto rows = conn.openRecordset(
            QStringLiteral("select c.contractconfigk, cc.startdate, cc.enddate from [contract] "
                           "c, [contract coverage] cc where c.k=cc.contractk and "
                           "c.contractconfigk=? and c.k<>? and cc.startdate<=? and "
                           "cc.enddate>=? and c.deleted is null"),
            {schedule.contractconfigk, schedule.contractk, period.enddate, period.startdate});
        // The first row found is reported and the search stops; the query sets no order, so it
        // need not be the earliest clash.
        if (!rows->eof())
            return Clash{rows->dateValue(QStringLiteral("startdate")).date(),
                         rows->dateValue(QStringLiteral("enddate")).date()};
    }
    return std::nullopt;
}

// Saved means everything was committed. Stale means a stored row no longer matched what was
// loaded, so the schedule needs loading again before another try. NotSaved covers a clash and
// other errors, after which the edits are still in the schedule.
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
        // These outlive the transaction's block because they are applied to the schedule only
        // after the commit.
        std::vector<std::pair<int, QString>> newKeys;
        std::vector<std::pair<int, QVariant>> newIds;
        {
            Db::Connection& conn = DBCalls::gConn();
            Db::Transaction tx(conn);
            newKeys = writePeriods(conn, schedule);
            newIds = writePayments(conn, schedule);
            // Both calls stand after the new coverage is written and before the commit, so an
            // error in either one stops the coverage and payments from being committed too.
            Attendance::purgeDaysOutOfContract(false, schedule.contractconfigk);
            Attendance::addDaysOutOfContract(false, schedule.contractconfigk);
            tx.commit();
        }
        // Given out any earlier, a key could belong to a row that was rolled back, and the next
        // save would try to update that row instead of inserting the period. The indexes still fit
        // because nothing has changed the list since writePeriods.
        for (const auto& [index, key] : newKeys)
            schedule.periods[index].coveragek = key;
        // What is stored now is what a next save must find.
        for (CoveragePeriod& period : schedule.periods) {
            if (!period.deleted) {
                period.loadedStart = Db::toSerial(period.startdate);
                period.loadedEnd = Db::toSerial(period.enddate);
            }
        }
        // The ids have to be in place before the list is copied to storedPayments below, or a
        // later removal of one of these payments would not delete its row.
        for (const auto& [index, id] : newIds)
            schedule.payments[index].id = id;
        for (PendingPayment& payment : schedule.payments) {
            payment.loaded.clear();
            for (const Db::FieldEdit& field : paymentFields(payment))
                payment.loaded << Db::toStorageValue(field.value);
        }
        // From here on, a payment dropped from payments is noticed by comparison with this copy.
        schedule.storedPayments = schedule.payments;
        return Outcome::Saved;
    } catch (const Db::RecordChangedError& e) {
        // Handlers are tried in order, so the two record errors stand ahead of the general one;
        // they answer Stale and show their own message, without the advice to try again.
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        return Outcome::Stale;
    } catch (const Db::RecordGoneError& e) {
        Dialogs::inform(QStringLiteral("Changes Not Saved"), e.message(), Dialogs::Icon::Warning);
        return Outcome::Stale;
    } catch (const talvora::Error& e) {
        // Only this general case is logged; the record errors above come from someone else's
        // change and are just shown to the user.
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
