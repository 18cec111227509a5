// Saving a transaction on a large school: ten bills (three taxed, one a return of goods paid
// for earlier), the payer's two earlier payments and new money with change, allocated, posted
// and committed.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/Financials.h"
#include "billing/PaymentTotals.h"
#include "billing/TransactionSave.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using Billing::BillLine;
using Db::Currency;

Currency money(const char* text)
{
    return *Currency::fromString(QString::fromLatin1(text));
}

// The front desk gives the change.
class GiveChange final : public Dialogs::Provider
{
public:
    Dialogs::Button message(const Dialogs::Message&) override { return Dialogs::Ok; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseSaveFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

class School
{
public:
    explicit School(int members)
        : m_school(LargeSchoolSize::forMembers(members), 36,
                   [this](const LargeSchoolKeys& keys) { opened(keys); })
    {
        const LargeSchoolKeys& keys = m_school.keys();
        Db::Connection& db = DBCalls::gConn();
        Db::Transaction tx(db);
        db.execNative(QStringLiteral("INSERT INTO accounts (db, k, name, acctype) VALUES "
                                     "(?, 'bench.gst', 'GST Collected', 7)"),
                      {keys.siteCode});
        db.execNative(QStringLiteral("INSERT INTO taxrate (db, k, name, rate, taxgroupk, "
                                     "taxlocationk, accountk) VALUES (?, 'bench.r1', 'GST', 0.1, "
                                     "'bench.g1', 'bench.home', 'bench.gst')"),
                      {keys.siteCode});
        const char* items[][3] = {{"bench.fee", "bench.g1", "0"},
                                  {"bench.gear", "bench.g1", "25"},
                                  {"bench.plain", "", "0"}};
        for (const auto& item : items)
            db.execNative(QStringLiteral("INSERT INTO [item types] (db, k, name, taxgroup, incTax, "
                                         "[default buy]) VALUES (?, ?, ?, ?, 1, ?)"),
                          {keys.siteCode, QString::fromLatin1(item[0]),
                           QString::fromLatin1(item[0]), QString::fromLatin1(item[1]),
                           QString::fromLatin1(item[2]).toDouble()});
        tx.commit();
    }
    ~School() { Dialogs::install(nullptr); }

    void use() { m_school.use(); }
    const LargeSchoolKeys& keys() const { return m_school.keys(); }

private:
    void opened(const LargeSchoolKeys& keys)
    {
        Routines::setUser(keys.instructors.value(0));
        Financials::loadsysaccounts();
        DBCalls::settings().gLocation = QStringLiteral("bench.home");
        Dialogs::install(&m_dialogs);
    }

    GiveChange m_dialogs;
    ConnectedSchool m_school;
};

// The schools of the sizes run so far, by their members; the one in use is open.
std::map<int, std::unique_ptr<School>>& schools()
{
    static std::map<int, std::unique_ptr<School>> made;
    return made;
}

School* g_current = nullptr;

School& school()
{
    return *g_current;
}

void openSchool(int members)
{
    std::unique_ptr<School>& s = schools()[members];
    if (!s)
        s = std::make_unique<School>(members);
    s->use();
    g_current = s.get();
}

BillLine newLine(const QString& payer, const char* type, const char* price,
                 std::optional<bool> tick = std::nullopt)
{
    BillLine line;
    line.type = QString::fromLatin1(type);
    line.price = money(price);
    line.pay = line.price;
    line.owing = line.price;
    line.memberk = payer;
    line.supplyTick = tick;
    line.taxes = std::make_unique<Billing::cTax>();
    line.taxes->setItemk(line.type);
    return line;
}

// The credit the member had is kept; what is left of the money received is given back.
Billing::TransactionMoney moneyFor(const QString& payer, const std::vector<BillLine>& lines,
                                   const char* received, Currency kept)
{
    Billing::TransactionMoney m;
    m.payerk = payer;
    m.forMember = true;
    m.date = school().keys().lastDay;
    m.received = money(received);
    m.creditavailable = Billing::creditof(payer);
    m.retained = kept;
    for (const BillLine& line : lines)
        m.allocated += line.pay;
    m.change = (m.received + m.creditavailable - m.allocated - m.retained).roundCents();
    return m;
}

// A member of the school who bought a uniform, paid for it and has two payments to spend;
// `kept` receives the credit the member had before them.
std::vector<BillLine> prepare(const QString& payer, int round, Currency& kept)
{
    kept = Billing::creditof(payer);
    std::vector<BillLine> sold;
    sold.push_back(newLine(payer, "bench.gear", "55", true));
    if (!Billing::savetransaction(moneyFor(payer, sold, "55", kept), sold).saved)
        throw std::runtime_error("the uniform could not be sold");
    Db::Connection& db = DBCalls::gConn();
    for (int i = 0; i < 2; ++i)
        db.execNative(QStringLiteral("INSERT INTO payments (db, k, [membership number], amount, "
                                     "stamp) VALUES (?, ?, ?, ?, ?)"),
                      {school().keys().siteCode, QStringLiteral("bench.p%1.%2").arg(round).arg(i),
                       payer, 20.0 - 5 * i, school().keys().lastDay.addDays(-30 + i)});

    std::vector<BillLine> lines;
    BillLine back = sold.front();
    back.mark = BillLine::Mark::Return;
    back.supplyTick.reset();
    back.supplied = school().keys().lastDay;
    back.paid = back.price;
    back.owing = {};
    back.pay = -back.price;
    lines.push_back(std::move(back));
    for (int i = 0; i < 3; ++i)
        lines.push_back(newLine(payer, "bench.fee", "85"));
    for (int i = 0; i < 6; ++i)
        lines.push_back(newLine(payer, "bench.plain", "10", i % 2 == 0));
    return lines;
}

// A member of the school who has bought and paid `transactions` times before: each time an order
// of ten items, half of them handed over, paid by one payment allocated to them. The rows go in
// with the stored money's triggers set aside and the member's row is worked out once after, so
// that writing a long history costs the same whatever the triggers do.
QString payerWithHistory(int transactions)
{
    static int payers = 0;
    const LargeSchoolKeys& keys = school().keys();
    const QString payer = QStringLiteral("bench.payer%1").arg(++payers);
    Db::Connection& db = DBCalls::gConn();
    Db::Transaction tx(db);
    db.execNative(QStringLiteral("INSERT INTO Members (db, k, [Given Names], Surname, dojang) "
                                 "VALUES (?, ?, 'Payer', ?, ?)"),
                  {keys.siteCode, payer, payers, keys.locations.value(0)});
    QStringList setAside;
    for (auto rs = db.openNative(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type "
                                                "= 'trigger' AND name LIKE 'member money%'"));
         !rs->eof(); rs->moveNext()) {
        db.execNative(QStringLiteral("DROP TRIGGER [%1]").arg(rs->value(0).toString()));
        setAside << rs->value(1).toString();
    }
    for (int t = 0; t < transactions; ++t) {
        const QString order = QStringLiteral("%1.o%2").arg(payer).arg(t);
        const QString payment = QStringLiteral("%1.p%2").arg(payer).arg(t);
        const QDate day = keys.lastDay.addDays(t - transactions - 40);
        db.execNative(QStringLiteral("INSERT INTO [order] (db, k, [membership number], [order "
                                     "date]) VALUES (?, ?, ?, ?)"),
                      {keys.siteCode, order, payer, day});
        db.execNative(QStringLiteral("INSERT INTO payments (db, k, [membership number], amount, "
                                     "stamp) VALUES (?, ?, ?, 300, ?)"),
                      {keys.siteCode, payment, payer, day});
        for (int i = 0; i < 10; ++i) {
            const QString item = QStringLiteral("%1.%2").arg(order).arg(i);
            db.execNative(QStringLiteral("INSERT INTO [order items] (db, k, [order], [item type], "
                                         "buy, [supply date]) VALUES (?, ?, ?, ?, 30, ?)"),
                          {keys.siteCode, item, order,
                           QString::fromLatin1(i < 3 ? "bench.fee" : "bench.plain"),
                           i % 2 == 0 ? QVariant(day) : QVariant()});
            db.execNative(QStringLiteral("INSERT INTO [payment link] (db, payment, [order], "
                                         "amount) VALUES (?, ?, ?, 30)"),
                          {keys.siteCode, payment, item});
        }
    }
    for (const QString& definition : std::as_const(setAside))
        db.execNative(definition);
    db.execNative(QStringLiteral("INSERT OR REPLACE INTO [member money] SELECT * FROM "
                                 "[zz_member_money] WHERE k = ?"),
                  {payer});
    tx.commit();
    return payer;
}

int g_round = 0; // numbers the payments of each prepared transaction, in every benchmark

// The seconds the ten bills take to save as the payer's `nth` transaction: the history, then the
// uniform sold, then the bills.
double secondsToSaveTransaction(int nth)
{
    const QString payer = payerWithHistory(nth - 2);
    Currency kept;
    std::vector<BillLine> lines = prepare(payer, g_round++, kept);
    const Billing::TransactionMoney money = moneyFor(payer, lines, "400", kept);
    const auto start = std::chrono::steady_clock::now();
    if (!Billing::savetransaction(money, lines).saved)
        throw std::runtime_error("the transaction was not saved");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same ten bills saved as a payer's 10th and as another payer's 300th transaction: the
// time is the 300th's, and `ratio` how much longer it took than the 10th, which a save that
// costs what it writes keeps near 1.
void BM_SaveAtAPayersTenthAndThreeHundredthTransaction(benchmark::State& state)
{
    openSchool(int(state.range(0)));
    double tenth = 0, later = 0;
    for (auto _ : state) {
        try {
            const double at10 = secondsToSaveTransaction(10);
            const double at300 = secondsToSaveTransaction(300);
            state.SetIterationTime(at300);
            tenth += at10;
            later += at300;
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    state.counters["10th_ms"] =
        benchmark::Counter(tenth * 1000, benchmark::Counter::kAvgIterations);
    state.counters["300th_ms"] =
        benchmark::Counter(later * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = tenth > 0 ? later / tenth : 0;
}
// Each iteration writes two payers' histories untimed, ten times what it times: a few
// iterations per run, not the half second of saves the default asks.
BENCHMARK(BM_SaveAtAPayersTenthAndThreeHundredthTransaction)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_SaveTenBillsWithAReturnAllocationAndChange(benchmark::State& state)
{
    openSchool(int(state.range(0)));
    const LargeSchoolKeys& keys = school().keys();
    // The busy members take turns; the payments are numbered on from every earlier round of
    // either benchmark, since both write into the one school.
    static int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString payer = keys.busiestMembers.value(turn++ % keys.busiestMembers.size());
        Currency kept;
        std::vector<BillLine> lines = prepare(payer, g_round++, kept);
        const Billing::TransactionMoney money = moneyFor(payer, lines, "400", kept);
        state.ResumeTiming();
        if (!Billing::savetransaction(money, lines).saved) {
            state.SkipWithError("the transaction was not saved");
            return;
        }
    }
    state.counters["bills"] = 10;
}
// Schools of 2,000 and 10,000 members: the save should not grow with the school.
BENCHMARK(BM_SaveTenBillsWithAReturnAllocationAndChange)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = runWindowBenchmarks(argc, argv);
    g_current = nullptr;
    schools().clear();
    return result;
}
