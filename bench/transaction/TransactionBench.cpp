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
#include "platform/db/Transaction.h"

#include <benchmark/benchmark.h>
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
    QString saveFile(const Dialogs::FileRequest&) override { return {}; }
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

void BM_SaveTenBillsWithAReturnAllocationAndChange(benchmark::State& state)
{
    openSchool(int(state.range(0)));
    const LargeSchoolKeys& keys = school().keys();
    // Rounds go on counting when the benchmark runs again, each with payments of its own.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString payer = keys.busiestMembers.value(round % keys.busiestMembers.size());
        Currency kept;
        std::vector<BillLine> lines = prepare(payer, round++, kept);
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
