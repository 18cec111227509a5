// The database layer's cost over the raw SQLite C API: reading 5,000, 10,000 and 40,000 member
// rows into a recordset through the Jet rewriter against the same rows read by hand, the
// rewriter with and without its cache, 10,000 inserts in one transaction through the layer and
// by hand, and edits of an open recordset (AddNew; update, delete and a bookmark back in the
// middle) whose cost per row must not grow with the size of the set; a one-row save beside another
// process's many locks.
#include "bench/support/BenchMain.h"
#include "platform/db/Connection.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMembers = 10000;
// Edits timed per round of a recordset edit benchmark.
constexpr int kEdits = 1000;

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
    explicit School(int members)
    {
        m_conn.open(QDir(m_dir.path()).filePath(QStringLiteral("bench.kvd")));
        m_conn.execScript(QString::fromLatin1(kSchema));
        Db::Transaction tx(m_conn);
        for (int i = 0; i < members; ++i)
            m_conn.execute(kJetInsert, memberValues(i));
        m_conn.execNative(QStringLiteral("update members set k = db || '.' || id"));
        tx.commit();
    }
    Db::Connection& conn() { return m_conn; }

private:
    QTemporaryDir m_dir;
    Db::Connection m_conn;
};

// One database per size, built the first time a benchmark asks for it.
School& school(int members = kMembers)
{
    static std::map<int, std::unique_ptr<School>> schools;
    std::unique_ptr<School>& s = schools[members];
    if (!s)
        s = std::make_unique<School>(members);
    return *s;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
}

// Ten rounds of 1,000 edits a run: each round's untimed opening of the whole set costs up to five
// times its edits, and filling half a second of edits took some 30 rounds a run, half of this
// program's time.
void editSizes(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->Iterations(10);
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

// The same SQLite text the layer runs, prepared, stepped and copied into rows by hand, then
// every field of every row read back once.
void BM_ReadRawCApi(benchmark::State& state)
{
    const int members = int(state.range(0));
    Db::Connection& conn = school(members).conn();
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
        // As the recordset's side does: every field of every row read once, as a copy the
        // caller owns.
        for (const std::vector<QVariant>& row : rows) {
            for (const QVariant& value : row) {
                QVariant copy = value;
                benchmark::DoNotOptimize(copy);
            }
        }
        if (rows.size() != std::size_t(members))
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_ReadRawCApi)->Apply(sizes);

// Jet text through the rewriter (cached after the first run) into a materialised recordset,
// then every field of every row read once.
void BM_ReadRecordset(benchmark::State& state)
{
    const int members = int(state.range(0));
    Db::Connection& conn = school(members).conn();
    for (auto _ : state) {
        auto rs = conn.openRecordset(kJetRead);
        const int columns = rs->fieldCount();
        for (; !rs->eof(); rs->moveNext()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(rs->value(i));
        }
        if (rs->recordCount() != members)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_ReadRecordset)->Apply(sizes);

// Only the open: the rows read into memory, nothing looked at.
void BM_OpenRecordset(benchmark::State& state)
{
    const int members = int(state.range(0));
    Db::Connection& conn = school(members).conn();
    for (auto _ : state) {
        auto rs = conn.openRecordset(kJetRead);
        benchmark::DoNotOptimize(rs.get());
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_OpenRecordset)->Apply(sizes);

// An updatable recordset over every member, opened inside a transaction that is rolled back
// after the round, so that each round starts from the same table. Neither the opening nor the
// rollback is timed, and the school is built before the benchmark's loop.
class EditRound
{
public:
    EditRound(benchmark::State& state, Db::Connection& conn, int members)
        : m_state(state), m_conn(conn)
    {
        m_state.PauseTiming();
        m_tx = std::make_unique<Db::Transaction>(m_conn);
        rs = m_conn.openRecordset(QStringLiteral("select * from members order by id"), {},
                                  Db::CursorMode::Immediate);
        for (int i = 0; i < members / 2; ++i)
            rs->moveNext();
        m_state.ResumeTiming();
    }
    ~EditRound()
    {
        m_state.PauseTiming();
        rs.reset();
        m_tx.reset();
        m_state.ResumeTiming();
    }
    EditRound(const EditRound&) = delete;
    EditRound& operator=(const EditRound&) = delete;

    std::unique_ptr<Db::Recordset> rs;

private:
    benchmark::State& m_state;
    Db::Connection& m_conn;
    std::unique_ptr<Db::Transaction> m_tx;
};

// New members added one by one to an open set, each written at once.
void BM_RecordsetAddNew(benchmark::State& state)
{
    const int members = int(state.range(0));
    Db::Connection& conn = school(members).conn();
    for (auto _ : state) {
        EditRound round(state, conn, members);
        for (int i = 0; i < kEdits; ++i) {
            const QVariantList values = memberValues(i);
            round.rs->addNew();
            round.rs->setValue(QStringLiteral("Given Names"), values[1]);
            round.rs->setValue(QStringLiteral("Surname"), values[2]);
            round.rs->setValue(QStringLiteral("Email"), values[6]);
            round.rs->update();
        }
        if (round.rs->recordCount() != members + kEdits)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_RecordsetAddNew)->Apply(editSizes);

// In the middle of the set: a row updated, the next one deleted, and back to the first by its
// bookmark, as an edit window does.
void BM_RecordsetEditMiddle(benchmark::State& state)
{
    const int members = int(state.range(0));
    Db::Connection& conn = school(members).conn();
    for (auto _ : state) {
        EditRound round(state, conn, members);
        for (int i = 0; i < kEdits; ++i) {
            const qint64 mark = round.rs->bookmark();
            round.rs->setValue(QStringLiteral("Phone"), QStringLiteral("0411 %1").arg(i));
            round.rs->update();
            round.rs->moveNext();
            round.rs->deleteCurrent();
            round.rs->setBookmark(mark);
            round.rs->moveNext();
        }
        if (round.rs->recordCount() != members - kEdits)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}
BENCHMARK(BM_RecordsetEditMiddle)->Apply(editSizes);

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

// Takes `count` locks on `file`, apart so that the kernel keeps each, tells `ready` and holds them
// until `release` says so: run in a process of its own (this program started again with
// --hold-locks), so that the benchmark's own memory is not shared with it.
int holdLocks(int count, const char* file, int ready, int release)
{
    const int fd = ::open(file, O_RDWR | O_CREAT, 0600);
    for (int i = 0; i < count; ++i) {
        struct flock lock
        {
        };
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 2 * i;
        lock.l_len = 1;
        ::fcntl(fd, F_SETLK, &lock);
    }
    char c = 0;
    static_cast<void>(::write(ready, &c, 1));
    static_cast<void>(::read(release, &c, 1));
    return 0;
}

// Another process holding `count` locks on a file of its own until this goes: what the machine's
// other programs lock, which the look at this process's own locks must not pay for.
class OtherLocks
{
public:
    OtherLocks(int count, const QString& file)
    {
        int ready[2] = {-1, -1};
        if (count == 0 || ::pipe(m_release) != 0 || ::pipe(ready) != 0)
            return;
        const QByteArray args[] = {"--hold-locks", QByteArray::number(count),
                                   QFile::encodeName(file), QByteArray::number(ready[1]),
                                   QByteArray::number(m_release[0])};
        m_child = ::fork();
        if (m_child == 0) {
            ::execl("/proc/self/exe", "bench_db", args[0].constData(), args[1].constData(),
                    args[2].constData(), args[3].constData(), args[4].constData(), nullptr);
            ::_exit(1);
        }
        char c = 0;
        static_cast<void>(::read(ready[0], &c, 1));
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherLocks()
    {
        if (m_child <= 0)
            return;
        char c = 0;
        static_cast<void>(::write(m_release[1], &c, 1));
        ::waitpid(m_child, nullptr, 0);
        ::close(m_release[0]);
        ::close(m_release[1]);
    }
    OtherLocks(const OtherLocks&) = delete;
    OtherLocks& operator=(const OtherLocks&) = delete;

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
};

// A one-row save on the school while another process holds none or 10,000 locks: each save
// looks at this process's own locks on the school's file, and that look reads only its own
// descriptors' reports, whatever else is locked.
void BM_OneRowSaveBesideOtherLocks(benchmark::State& state)
{
    Db::Connection& conn = school().conn();
    QTemporaryDir dir;
    const OtherLocks others(int(state.range(0)), QDir(dir.path()).filePath(QStringLiteral("l")));
    int round = 0;
    for (auto _ : state)
        conn.execNative(QStringLiteral("update members set Phone = ? where id = 1"), {++round});
    conn.checkpointsApart();
}
BENCHMARK(BM_OneRowSaveBesideOtherLocks)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string_view(argv[1]) == "--hold-locks")
        return holdLocks(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    return runBenchmarks(argc, argv);
}
