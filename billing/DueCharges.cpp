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
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>
#include <thread>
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

} // namespace

// Named, not anonymous: a run apart keeps its report in a member.
namespace DueRun {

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

struct RunReport
{
    bool committed = false;
    QString failure; // what the user is told when the run was rolled back
    // Another connection held the file past the wait: nothing to tell, the run is tried again.
    bool locked = false;
    std::vector<DueRow> unchargeable;
    std::unique_ptr<Billing::cLedgerBlock> block = std::make_unique<Billing::cLedgerBlock>();
};

} // namespace DueRun

namespace {

using DueRun::DueRow;
using DueRun::RunReport;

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

// One run in one transaction on the session's connection, whichever thread it is on. Errors are
// caught here: the transaction is rolled back before anything is shown, and the report says what
// went wrong.
// Runs `work`, noting in the report what it raised instead of letting it through.
template <typename Work> void noteFailure(RunReport& report, Work&& work)
{
    try {
        work();
    } catch (const Db::DbError& e) {
        report.failure = e.message();
        report.locked = e.isBusy();
    } catch (const talvora::Error& e) {
        report.failure = e.message();
    } catch (const std::exception& e) {
        report.failure = QString::fromLocal8Bit(e.what());
    }
}

RunReport chargeDueRows()
{
    RunReport report;
    Billing::cLedgerBlock& block = *report.block;
    noteFailure(report, [&] {
        Db::Transaction transaction(DBCalls::gConn());
        const QDateTime now = Clock::now();
        for (DueRow& row : dueRows()) {
            if (!whatIsMissing(row).isEmpty()) {
                report.unchargeable.push_back(std::move(row));
                continue;
            }
            if (*row.amount > Db::Currency())
                raiseBill(block, row, now);
            Db::updateRecord(DBCalls::gConn(),
                             QStringLiteral("update [contract schedule] set charged=? where id=?"),
                             {now, row.id}, QStringLiteral("due charge"));
        }
        block.post();
        DBCalls::setsysvar(QStringLiteral("Last Sched Pay"),
                           QString::number(qint64(Db::toSerial(Clock::today()))));
        transaction.commit();
    });
    if (!report.failure.isEmpty()) {
        qCWarning(lcBilling) << "due contract charges rolled back:" << report.failure;
        return report;
    }
    report.committed = true;
    return report;
}

// On the UI thread, once a run has committed: what the login caches and the windows show.
void afterCommit(RunReport& report, WindowsReload reload)
{
    DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(Clock::today()));
    report.block->reloadaccounts();
    if (reload == WindowsReload::Now)
        reloadall();
}

// What a repeated run found joins the first's report.
void addRepeat(RunReport& report, RunReport&& again)
{
    for (DueRow& row : again.unchargeable)
        report.unchargeable.push_back(std::move(row));
    report.failure = std::move(again.failure);
    report.locked = again.locked;
}

RunReport chargeDueRowsHere(WindowsReload reload)
{
    RunReport report = chargeDueRows();
    if (report.committed)
        afterCommit(report, reload);
    return report;
}

void tellFailure(const RunReport& report)
{
    if (report.failure.isEmpty())
        return;
    if (report.locked) {
        qCWarning(lcBilling) << "due contract charges wait for the next run: the file was busy";
        return;
    }
    const QString& failure = report.failure;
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
        report = chargeDueRowsHere(reload);
        if (report.committed && s.owed) {
            s.owed = false;
            addRepeat(report, chargeDueRowsHere(reload));
        }
    }
    tellFailure(report);
    tellUnchargeable(std::move(report.unchargeable));
    return true;
}

// --- Apart ---------------------------------------------------------------------------------

struct DueChargesApart::Run
{
    // The busy mark, looked up again to be cleared: the login may have ended meanwhile.
    bool busy = false;
    RunReport report;                // what is told at the end
    std::optional<RunReport> latest; // handed over by the thread
    bool repeated = false;
    QString path; // the login's file
    std::thread thread;
};

DueChargesApart::DueChargesApart(std::function<void()> ended, std::function<bool()> wanted)
    : m_ended(std::move(ended)), m_wanted(std::move(wanted)),
      m_context(std::make_unique<QObject>()), m_run(std::make_unique<Run>())
{
    DueChargeState& s = dueChargeState();
    const QString path = DBCalls::gConn().isOpen() ? DBCalls::gConn().path() : QString();
    if (s.busy || path.isEmpty() || path == QLatin1String(":memory:")) {
        // Already going, or no file a second connection could share: as postduecharges does.
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                postduecharges(WindowsReload::Later);
                end();
            },
            Qt::QueuedConnection);
        return;
    }
    s.busy = true;
    m_run->busy = true;
    m_run->path = path;
    s.owed = false;
    start();
}

DueChargesApart::~DueChargesApart()
{
    if (m_run->thread.joinable())
        m_run->thread.join();
    releaseBusy();
}

void DueChargesApart::releaseBusy()
{
    if (m_run->busy)
        dueChargeState().busy = false;
    m_run->busy = false;
}

void DueChargesApart::start()
{
    DBCalls::LoginCopy login = DBCalls::loginCopy();
    m_running = true;
    m_run->thread = std::thread([this, login = std::move(login)] {
        RunReport report;
        noteFailure(report, [&] {
            Session::Apart apart;
            DBCalls::openApart(login);
            Financials::loadsysaccounts();
            report = chargeDueRows();
        });
        // The thread writes its report before it asks for it to be read, and ends right after.
        m_run->latest = std::move(report);
        QMetaObject::invokeMethod(
            m_context.get(), [this] { ranApart(); }, Qt::QueuedConnection);
    });
}

void DueChargesApart::ranApart()
{
    m_run->thread.join();
    RunReport report = std::move(*m_run->latest);
    m_run->latest.reset();
    const bool wanted = (!m_wanted || m_wanted()) && DBCalls::gConn().isOpen() &&
                        DBCalls::gConn().path() == m_run->path;
    if (!wanted) {
        qCInfo(lcBilling) << "due contract charges ended after their login:"
                          << (report.committed ? "committed" : "rolled back");
        releaseBusy();
        end();
        return;
    }
    if (report.committed)
        afterCommit(report, WindowsReload::Later);
    const bool repeat = !m_run->repeated && report.committed && dueChargeState().owed;
    if (m_run->repeated)
        addRepeat(m_run->report, std::move(report));
    else
        m_run->report = std::move(report);
    if (repeat) {
        dueChargeState().owed = false;
        m_run->repeated = true;
        start();
        return;
    }
    releaseBusy();
    tellFailure(m_run->report);
    tellUnchargeable(std::move(m_run->report.unchargeable));
    end();
}

void DueChargesApart::end()
{
    m_running = false;
    if (m_ended)
        m_ended();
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
