#include "billing/DueCharges.h"

#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/Session.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QLoggingCategory>
#include <QSet>
#include <optional>
#include <vector>

namespace Financials {
namespace {

const QString kCriticalError = QStringLiteral("Critical Error");

struct DueChargeState
{
    bool busy = false;
    bool owed = false;
    QSet<qint64> reported; // schedule rows already reported as not chargeable
};

DueChargeState& dueChargeState()
{
    return Session::current().part<DueChargeState>();
}

// The busy mark, set for as long as a run (and its repeat) lasts, whatever way it ends.
class BusyMark
{
public:
    explicit BusyMark(DueChargeState& s) : m_state(s) { m_state.busy = true; }
    ~BusyMark() { m_state.busy = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    DueChargeState& m_state;
};

struct DueRow
{
    qint64 id = 0;
    QString contract;
    QDateTime chargeOn;
    QString description;
    QString recordAs;
    std::optional<Db::Currency> amount;
    QString payer;
};

// What a row lacks for a bill to be raised from it; empty when it can be charged. A row of 0 or
// less raises no bill, so it needs neither fee nor payer.
QString whatIsMissing(const DueRow& row)
{
    if (!row.amount)
        return QStringLiteral("it has no amount");
    if (*row.amount <= Db::Currency())
        return {};
    if (row.recordAs.isEmpty())
        return QStringLiteral("it has no fee to be recorded as");
    if (row.payer.isEmpty())
        return QStringLiteral("its contract has no paying member");
    return {};
}

std::vector<DueRow> dueRows()
{
    std::vector<DueRow> rows;
    const auto rs = DBCalls::gConn().openRecordset(QStringLiteral(
        "SELECT cs.*, c.billtok FROM [contract schedule] AS cs INNER JOIN contract AS c ON "
        "cs.contractk = c.k WHERE (((cs.ChargeOn)<Now()) AND ((cs.Charged) Is Null)) "
        "ORDER BY cs.ChargeOn, cs.id"));
    for (; !rs->eof(); rs->moveNext()) {
        DueRow row;
        row.id = rs->longValue(QStringLiteral("id"));
        row.contract = rs->textOr(QStringLiteral("contractk"), {});
        row.chargeOn = rs->dateValue(QStringLiteral("ChargeOn"));
        row.description = rs->textOr(QStringLiteral("Description"), {});
        row.recordAs = rs->textOr(QStringLiteral("recordAs"), {});
        if (!rs->isNull(QStringLiteral("Amount")))
            row.amount = rs->currencyValue(QStringLiteral("Amount"));
        row.payer = rs->textOr(QStringLiteral("billtok"), {});
        rows.push_back(std::move(row));
    }
    return rows;
}

// The bill of one row: an order of the payer dated the day the charge fell due, and one item of
// the row's fee, handed over at once, its sale booked now. An insert that adds no row stops the
// run with the text the user is told.
void raiseBill(Billing::cLedgerBlock& block, const DueRow& row, const QDateTime& now)
{
    const QString order = DBCalls::neworder(row.payer, row.chargeOn.date(), Routines::gUser());
    if (order.isEmpty())
        throw talvora::Error(
            QStringLiteral("Unable to raise a new order, please quit and check your disk space"));
    QDateTime saleDate; // none: booked now
    const QString item = block.newOrderItemFull(
        order, row.recordAs, std::nullopt, *row.amount, QString(), now, QString(), row.contract,
        QStringLiteral("contract"), row.description, saleDate);
    if (item.isEmpty())
        throw talvora::Error(QStringLiteral(
            "Unable to save new order items, please quit and check your disk space"));
}

struct RunReport
{
    bool committed = false;
    QString failure; // what the user is told when the run was rolled back
    std::vector<DueRow> unchargeable;
};

// One run in one transaction. Errors are caught here: the transaction is rolled back before
// anything is shown, and the report says what went wrong.
RunReport chargeDueRows(WindowsReload reload)
{
    RunReport report;
    Billing::cLedgerBlock block;
    try {
        Db::Transaction transaction(DBCalls::gConn());
        const QDateTime now = Clock::now();
        for (DueRow& row : dueRows()) {
            if (!whatIsMissing(row).isEmpty()) {
                report.unchargeable.push_back(std::move(row));
                continue;
            }
            if (*row.amount > Db::Currency())
                raiseBill(block, row, now);
            DBCalls::gConn().execute(
                QStringLiteral("update [contract schedule] set charged=? where id=?"),
                {now, row.id});
        }
        block.post();
        DBCalls::setsysvar(QStringLiteral("Last Sched Pay"),
                           QString::number(qint64(Db::toSerial(Clock::today()))));
        transaction.commit();
    } catch (const talvora::Error& e) {
        report.failure = e.message();
    } catch (const std::exception& e) {
        report.failure = QString::fromLocal8Bit(e.what());
    }
    if (!report.failure.isEmpty()) {
        qCWarning(lcBilling) << "due contract charges rolled back:" << report.failure;
        return report;
    }
    report.committed = true;
    DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(Clock::today()));
    block.reloadaccounts();
    if (reload == WindowsReload::Now)
        reloadall();
    return report;
}

void tellFailure(const QString& failure)
{
    Dialogs::ask({kCriticalError,
                  failure + QStringLiteral("\r\n\r\nNo contract charge was raised. They are tried "
                                           "again at the next run."),
                  Dialogs::Icon::Critical, Dialogs::Ok});
}

// Each row once per session, so that a repeated run or the next day's does not nag.
void tellUnchargeable(std::vector<DueRow> rows)
{
    QSet<qint64>& reported = dueChargeState().reported;
    QStringList lines;
    for (const DueRow& row : rows) {
        if (reported.contains(row.id))
            continue;
        reported.insert(row.id);
        lines << QStringLiteral("%1, due %2 on contract %3: %4.")
                     .arg(row.description.isEmpty() ? QStringLiteral("A charge") : row.description,
                          row.chargeOn.date().toString(Qt::ISODate), row.contract,
                          whatIsMissing(row));
    }
    if (lines.isEmpty())
        return;
    qCWarning(lcBilling) << lines.size() << "due contract charges cannot be raised";
    Dialogs::inform(QStringLiteral("Contract Charges"),
                    QStringLiteral("These contract charges are due but cannot be raised:\r\n\r\n"
                                   "%1\r\n\r\nThey stay uncharged. Correct the contract's payment "
                                   "schedule; they are charged at the next run after that.")
                        .arg(lines.join(QStringLiteral("\r\n"))),
                    Dialogs::Icon::Warning);
}

} // namespace

bool postduecharges(WindowsReload reload)
{
    DueChargeState& s = dueChargeState();
    if (s.busy)
        return false;
    RunReport report;
    {
        BusyMark mark(s);
        // A request made before this run is served by it.
        s.owed = false;
        report = chargeDueRows(reload);
        if (report.committed && s.owed) {
            s.owed = false;
            RunReport again = chargeDueRows(reload);
            for (DueRow& row : again.unchargeable)
                report.unchargeable.push_back(std::move(row));
            report.failure = again.failure;
        }
    }
    if (!report.failure.isEmpty())
        tellFailure(report.failure);
    tellUnchargeable(std::move(report.unchargeable));
    return true;
}

void setChargesOwed()
{
    dueChargeState().owed = true;
}

bool chargesOwed()
{
    return dueChargeState().owed;
}

} // namespace Financials
