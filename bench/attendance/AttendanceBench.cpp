// On the large school (10,000 members, five years of attendance): recording a member at a
// lesson as the scan check-in does, with two fees of the member's package to bill (a lesson fee
// and the month's fee, the month discounted as the family's second), taxed, and a contract
// requirement without cover, so that the day is listed out of contract. Each call starts from
// the same rows: what it wrote is taken away again, untimed.
#include "bench/support/BenchMain.h"
#include "bench/support/ClassFeeFamily.h"
#include "bench/support/SchoolCache.h"
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"
#include "schedule/RecordAttendance.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr quint32 kSeed = 20241115;

qint64 scalar(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

struct Lesson
{
    QString member;
    QString classTime;
    QDate day;
};

// The school, written once, with the busiest member's family given the attendance fees, a tax
// on them, and a requirement over the member that no contract covers. One of the family (when
// there is one) has paid the month already.
const Lesson& lesson()
{
    static QTemporaryDir folder;
    static const Lesson chosen = [] {
        const QString file = QDir(folder.path()).filePath(QStringLiteral("school.kvd"));
        const LargeSchoolKeys keys =
            SchoolCache::write(file, LargeSchoolSize::forMembers(10000), kSeed);
        Db::Connection& db = DBCalls::gConn();
        db.open(file, false);
        DBCalls::setDB(keys.siteCode);
        Routines::setUser(keys.instructors.value(0));
        Financials::loadsysaccounts();
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
        Lesson l{keys.busiestMembers.value(0), keys.classTimes.value(0), keys.lastDay.addDays(1)};

        ClassFeeFamily::give(keys, l.member);
        Db::Transaction tx(db);
        db.execNative(QStringLiteral("INSERT INTO [Contract Config] (db, contracttypek, "
                                     "Description, billtok, effectivefrom) "
                                     "VALUES (?, 'bench.type', 'Bench program', ?, ?)"),
                      {keys.siteCode, l.member, keys.firstDay});
        db.execNative(QStringLiteral("INSERT INTO [Contract Config Members] (contractconfigk, "
                                     "memberk) SELECT contractconfigk, ? FROM [Contract Config] "
                                     "WHERE id = last_insert_rowid()"),
                      {l.member});
        tx.commit();

        const QString other =
            DBCalls::gConn()
                .scalarNative(QStringLiteral("SELECT k FROM Members WHERE Family = (SELECT "
                                             "Family FROM Members WHERE k = ?1) AND k <> ?1 "
                                             "ORDER BY k LIMIT 1"),
                              {l.member})
                .toString();
        if (!other.isEmpty())
            Attendance::recordAttendance(other, l.classTime, l.day.day(), l.day.month(),
                                         l.day.year(), true);
        return l;
    }();
    return chosen;
}

void BM_RecordAttendanceWithChargesAndADayOutOfContract(benchmark::State& state)
{
    const Lesson& l = lesson();
    const auto last = [](const char* table) {
        return scalar(
            QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(QLatin1String(table)));
    };
    const char* tables[] = {"Attendance", "[order]", "[order items]", "ledger",
                            "[days out of contract]"};
    QList<qint64> before;
    for (const char* table : tables)
        before << last(table);

    qint64 items = -1, daysOut = -1;
    for (auto _ : state) {
        if (!Attendance::recordAttendance(l.member, l.classTime, l.day.day(), l.day.month(),
                                          l.day.year(), true)) {
            state.SkipWithError("the attendance was not recorded");
            break;
        }
        state.PauseTiming();
        items = scalar(QStringLiteral("SELECT COUNT(*) FROM [order items] WHERE rowid > ?"),
                       {before[2]});
        daysOut = scalar(QStringLiteral("SELECT COUNT(*) FROM [days out of contract] WHERE "
                                        "rowid > ?"),
                         {before[4]});
        for (int t = 0; t < int(std::size(tables)); ++t)
            DBCalls::gConn().execNative(
                QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(QLatin1String(tables[t])),
                {before[t]});
        state.ResumeTiming();
    }
    if (items != 2 || daysOut != 1)
        state.SkipWithError("the call did not bill two fees and list one day out of contract");
    state.counters["attendances"] = double(scalar(QStringLiteral("SELECT COUNT(*) FROM "
                                                                 "Attendance")));
    state.counters["order items"] =
        double(scalar(QStringLiteral("SELECT COUNT(*) FROM [order items]")));
}
// The default half second a run is some fifty calls, five runs enough for a figure of about
// 10 ms; each call's untimed clean-up costs more than the call.
BENCHMARK(BM_RecordAttendanceWithChargesAndADayOutOfContract)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchMain::Arguments arguments(argc, argv);
    BenchMain::begin(arguments);
    QCoreApplication app(arguments.count, arguments.values());
    const int result = BenchMain::runSpecified(arguments);
    DBCalls::gConn().close();
    return result;
}
