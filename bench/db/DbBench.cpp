// The database layer's cost over the raw SQLite C API: reading 10,000 member rows into a
// recordset through the Jet rewriter against the same rows read by hand, the rewriter with and
// without its cache, and 10,000 inserts in one transaction through the layer and by hand.
#include "platform/db/Connection.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kMembers = 10000;

const char* kSchema = R"SQL(
CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, db TEXT COLLATE NOCASE,
  k TEXT COLLATE NOCASE UNIQUE, [Given Names] TEXT COLLATE NOCASE, Surname TEXT COLLATE NOCASE,
  [Membership Number] TEXT COLLATE NOCASE, Dojang TEXT COLLATE NOCASE, Active INTEGER,
  DOB REAL, Email TEXT COLLATE NOCASE, Phone TEXT COLLATE NOCASE, Joined REAL, deleted REAL);
)SQL";

// What the member browser asks for, as the modules write it.
const QString kJetRead = QStringLiteral(
    "select k, [Given Names] & ' ' & [Surname] as name, [Membership Number], Dojang, Active, "
    "DOB, Email, Phone, Joined from members where deleted is null and Active=Yes order by "
    "Surname, [Given Names]");

const QString kJetInsert = QStringLiteral(
    "insert into members (db, [Given Names], Surname, [Membership Number], Dojang, Active, DOB, "
    "Email, Phone, Joined) values (?, ?, ?, ?, ?, True, ?, ?, ?, Date())");

QVariantList memberValues(int i)
{
    return {QStringLiteral("S"),
            QStringLiteral("Given%1").arg(i % 977),
            QStringLiteral("Surname%1").arg(i % 1511),
            QStringLiteral("A%1").arg(100000 + i),
            QStringLiteral("L.%1").arg(i % 4 + 1),
            30000.0 + i % 9000,
            QStringLiteral("member%1@example.org").arg(i),
            QStringLiteral("0400 %1").arg(100000 + i)};
}

class School
{
public:
    School()
    {
        m_conn.open(QDir(m_dir.path()).filePath(QStringLiteral("bench.kvd")));
        m_conn.execScript(QString::fromLatin1(kSchema));
        Db::Transaction tx(m_conn);
        for (int i = 0; i < kMembers; ++i)
            m_conn.execute(kJetInsert, memberValues(i));
        m_conn.execNative(QStringLiteral("update members set k = db || '.' || id"));
        tx.commit();
    }
    Db::Connection& conn() { return m_conn; }

private:
    QTemporaryDir m_dir;
    Db::Connection m_conn;
};

School& school()
{
    static School s;
    return s;
}

QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

// The same SQLite text the layer runs, prepared, stepped and copied into rows by hand.
void BM_ReadRawCApi(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    const QByteArray sql = Db::JetRewriter::rewrite(kJetRead)->sql.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn.handle(), sql.constData(), int(sql.size()), &stmt, nullptr);
        std::vector<std::vector<QVariant>> rows;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.push_back(columnValue(stmt, i));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != kMembers)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ReadRawCApi)->Unit(benchmark::kMillisecond);

// Jet text through the rewriter (cached after the first run) into a materialised recordset,
// then every field of every row read once.
void BM_ReadRecordset(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    for (auto _ : state) {
        auto rs = conn.openRecordset(kJetRead);
        const int columns = rs->fieldCount();
        for (; !rs->eof(); rs->moveNext()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(rs->value(i));
        }
        if (rs->recordCount() != kMembers)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ReadRecordset)->Unit(benchmark::kMillisecond);

// Only the open: the rows read into memory, nothing looked at.
void BM_OpenRecordset(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    for (auto _ : state) {
        auto rs = conn.openRecordset(kJetRead);
        benchmark::DoNotOptimize(rs.get());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_OpenRecordset)->Unit(benchmark::kMillisecond);

// The rewriter's cost for one statement text: the first time (cache emptied each round) and
// every later time (found in the cache).
void BM_RewriteFirstTime(benchmark::State& state)
{
    for (auto _ : state) {
        Db::JetRewriter::clearCache();
        benchmark::DoNotOptimize(Db::JetRewriter::rewrite(kJetRead).get());
    }
}
BENCHMARK(BM_RewriteFirstTime)->Unit(benchmark::kMicrosecond);

void BM_RewriteCached(benchmark::State& state)
{
    Db::JetRewriter::rewrite(kJetRead);
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::JetRewriter::rewrite(kJetRead).get());
}
BENCHMARK(BM_RewriteCached)->Unit(benchmark::kMicrosecond);

void BM_Insert10kRawCApi(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    const QByteArray sql = Db::JetRewriter::rewrite(kJetInsert)->sql.toUtf8();
    for (auto _ : state) {
        sqlite3_exec(conn.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn.handle(), sql.constData(), int(sql.size()), &stmt, nullptr);
        for (int i = 0; i < kMembers; ++i) {
            const QVariantList values = memberValues(i);
            for (int p = 0; p < values.size(); ++p) {
                const QVariant& v = values[p];
                if (v.metaType().id() == QMetaType::Double) {
                    sqlite3_bind_double(stmt, p + 1, v.toDouble());
                } else {
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(stmt, p + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_Insert10kRawCApi)->Unit(benchmark::kMillisecond);

// As a bulk save writes: one guard, Connection::execute with bound values per row. Rolled back
// so that every iteration starts from the same table.
void BM_Insert10kInOneTransaction(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    for (auto _ : state) {
        Db::Transaction tx(conn);
        for (int i = 0; i < kMembers; ++i)
            conn.execute(kJetInsert, memberValues(i));
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_Insert10kInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
