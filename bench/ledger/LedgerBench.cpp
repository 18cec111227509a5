// The ledger account window on a large school: the refill that every posting to the account
// asks for, of an account with 100,000 rows over five years, from the first of the last month.
#include "bench/support/SchoolCache.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/ui/frmAccount.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Times refills of an account window against a temporary database that is built once and shared
// through a function-local static. The fixture fills the database and opens the global connection.
// The benchmark then picks the account and start date outside the timed loop, so only the refill
// and the balance read are measured.
constexpr int kRows = 100000;

class LedgerSchool
{
public:
    LedgerSchool()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("data.kvd"));
        keys = SchoolCache::write(path, LargeSchoolSize::forMembers(2000), 57);
        DBCalls::gConn().open(path, false);
        DBCalls::setDB(keys.siteCode);
        DataLinks::reloadlists();
        Db::Connection& db = DBCalls::gConn();
        {
            Db::Transaction tx(db);
            db.execNative(QStringLiteral("INSERT INTO accounts (db, k, name, acctype) VALUES "
                                         "(?, 'bench.bank', ' Bench Bank', 4)"),
                          {keys.siteCode});
            // Five years of rows, a few a day, ending on the school's last day.
            const QDate first = keys.lastDay.addYears(-5);
            const qint64 days = first.daysTo(keys.lastDay);
            for (int i = 0; i < kRows; ++i) {
                // Multiplying before dividing spreads the rows evenly. Dividing first would give
                // 0, as days is far below kRows, and put every row on the first day.
                const QDate day = first.addDays(qint64(i) * days / kRows);
                // Every seventh row is negative and sizes run from 10 to 99: i = 0 gives -10, i =
                // 7 gives -17, i = 8 gives 18.
                const double amount = (i % 7 == 0 ? -1 : 1) * (10.0 + i % 90);
                db.execNative(QStringLiteral("INSERT INTO ledger (db, account, stamp, "
                                             "description, amt) VALUES (?, 'bench.bank', ?, "
                                             "'Posting', ?)"),
                              {keys.siteCode, day, amount});
            }
            tx.commit();
        }
    }
    // The body runs before the members are destroyed, so the connection closes before m_dir
    // removes the folder holding its file.
    ~LedgerSchool() { DBCalls::closedb(); }

    LargeSchoolKeys keys;

private:
    QTemporaryDir m_dir;
};

LedgerSchool& school()
{
    // Built on the first call, so the costly fill happens once and before any timing starts.
    static LedgerSchool instance;
    return instance;
}

void BM_RepopulateAccountOf100000RowsFromTheMonth(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school().keys;
    frmAccount window;
    ComboItems::selectKey(window.cmbaccount(), QStringLiteral("bench.bank"));
    window.setStartDate(QDate(keys.lastDay.year(), keys.lastDay.month(), 1));
    // Without this check a failed selection would still produce timings, but for the wrong
    // account.
    if (window.selectedAccountKey() != QLatin1String("bench.bank")) {
        state.SkipWithError("the bench account is not chosen");
        return;
    }
    for (auto _ : state) {
        window.repopulate();
        benchmark::DoNotOptimize(window.balance());
    }
    // Read after the loop, so it reports the grid as the last refill left it.
    state.counters["rows"] = double(window.grid().rowCount());
}
BENCHMARK(BM_RepopulateAccountOf100000RowsFromTheMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
