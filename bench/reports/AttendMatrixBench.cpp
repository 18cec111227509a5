// The sample rows of the attendance matrix that the report definition window writes before an
// extract over the matrix is previewed or exported: the matrix emptied, the graded members read
// and ten rows inserted for each, here for 2,000 graded members (20,000 rows; target 250 ms).
// Counters: `raw_ms`, the same delete and inserts through the SQLite C API in one transaction in
// the same iteration, and `times_raw`.
#include "bench/support/ConnectedSchool.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "reports/ui/frmReport.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>

namespace {

struct MatrixMember
{
    QByteArray k;
    QByteArray level;
};

// A school whose grades are kept for exactly `graded` members.
ConnectedSchool& matrixSchool(int graded)
{
    static std::unique_ptr<ConnectedSchool> school;
    if (!school) {
        LargeSchoolSize size = LargeSchoolSize::forMembers(graded * 2);
        size.requirements = 0;
        size.contracts = 0;
        size.purchaseOrders = 0;
        school = std::make_unique<ConnectedSchool>(size, 116);
        DBCalls::gConn().execNative(
            QStringLiteral("DELETE FROM gradings WHERE [membership number] NOT IN (SELECT k FROM "
                           "(SELECT DISTINCT k FROM [member grade] ORDER BY k LIMIT ?))"),
            {graded});
    }
    school->use();
    return *school;
}

QList<MatrixMember> gradedMembers()
{
    QList<MatrixMember> members;
    auto rows = DBCalls::gConn().openNative(
        QStringLiteral("SELECT g.k, min(g.MaxOfResult) FROM [member grade] g INNER JOIN Members m "
                       "ON g.k = m.k GROUP BY g.k"));
    for (; !rows->eof(); rows->moveNext())
        members.append({rows->value(0).toString().toUtf8(), rows->value(1).toString().toUtf8()});
    return members;
}

void rawCheck(int result, const char* what)
{
    if (result != SQLITE_OK && result != SQLITE_DONE)
        throw std::runtime_error(what);
}

// The same rows written by hand, in one transaction with one prepared insert.
double rawMilliseconds(sqlite3* db, const QList<MatrixMember>& members, double today)
{
    QElapsedTimer timer;
    timer.start();
    rawCheck(sqlite3_exec(db, "BEGIN; DELETE FROM attendprint", nullptr, nullptr, nullptr),
             "delete");
    sqlite3_stmt* insert = nullptr;
    rawCheck(sqlite3_prepare_v2(db,
                                "INSERT INTO attendprint (k, level, class, date, attend) "
                                "VALUES (?, ?, 'x', ?, 'X')",
                                -1, &insert, nullptr),
             "prepare");
    for (const MatrixMember& m : members) {
        for (int n = 0; n < 10; ++n) {
            sqlite3_bind_text(insert, 1, m.k.constData(), int(m.k.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, m.level.constData(), int(m.level.size()), SQLITE_STATIC);
            sqlite3_bind_double(insert, 3, today);
            rawCheck(sqlite3_step(insert), "insert");
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    rawCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_AttendMatrixSampleRows(benchmark::State& state)
{
    matrixSchool(int(state.range(0)));
    const QList<MatrixMember> members = gradedMembers();
    const double today = Db::toSerial(Clock::today());
    frmReport window;
    double raw = 0;
    double ours = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.rebuildAttendMatrix();
        ours += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        raw += rawMilliseconds(DBCalls::gConn().handle(), members, today);
        state.ResumeTiming();
    }
    const double rows = DBCalls::gConn()
                            .scalarNative(QStringLiteral("select count(*) from attendprint"))
                            .toDouble();
    state.counters["graded"] = double(members.size());
    state.counters["rows"] = rows;
    state.counters["raw_ms"] = raw / double(state.iterations());
    state.counters["times_raw"] = raw > 0 ? ours / raw : 0;
    if (rows != 10.0 * double(members.size()))
        state.SkipWithError("the matrix does not hold ten rows for each graded member");
}

} // namespace

BENCHMARK(BM_AttendMatrixSampleRows)->Arg(2000)->Unit(benchmark::kMillisecond);
