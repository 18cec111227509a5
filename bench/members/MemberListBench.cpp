// The member list on the large school: every member read from the member list query and filled
// into the list, against the same query stepped through the SQLite C API by hand; and the
// refresh in place of the members of one broadcast.
#include "bench/support/LargeSchool.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "lists/cformdefault.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/MemberListFill.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

class MemberListSchool
{
public:
    MemberListSchool()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("data.kvd"));
        keys = LargeSchool::write(path, LargeSchoolSize{}, 31);
        DBCalls::gConn().open(path, false);
        DBCalls::setDB(keys.siteCode);
        DataLinks::reloadlists();
        auto members =
            DBCalls::gConn().openNative(QStringLiteral("select k from Members order by id"));
        for (; !members->eof(); members->moveNext())
            memberKeys << members->text(QStringLiteral("k"));
    }
    ~MemberListSchool() { DBCalls::closedb(); }

    LargeSchoolKeys keys;
    QStringList memberKeys;

private:
    QTemporaryDir m_dir;
};

MemberListSchool& school()
{
    static MemberListSchool instance;
    return instance;
}

ListCode::MemberListFill wholeList()
{
    ListCode::MemberListFill how;
    how.artk = school().keys.arts.value(0);
    return how;
}

// Every column of every row of the member list query, stepped and copied by hand.
void BM_MemberListRawQuery(benchmark::State& state)
{
    school();
    const QByteArray sql = QByteArrayLiteral("select * from app_memberlist");
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(DBCalls::gConn().handle(), sql.constData(), int(sql.size()), &stmt,
                           nullptr);
        const int columns = sqlite3_column_count(stmt);
        std::vector<std::vector<QVariant>> read;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                case SQLITE_INTEGER:
                    row.emplace_back(qlonglong(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, i));
                    break;
                default:
                    row.emplace_back(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                        sqlite3_column_bytes(stmt, i)));
                }
            }
            read.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        rows = qint64(read.size());
        benchmark::DoNotOptimize(read);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MemberListRawQuery)->Unit(benchmark::kMillisecond);

// The browser's repopulate with everybody listed: the query opened and the whole list filled.
void BM_MemberListWholeFill(benchmark::State& state)
{
    school();
    Grid grid;
    cformdefault layout;
    ListCode::memberlist_init(grid, layout);
    ListCode::MemberListTotals totals;
    for (auto _ : state) {
        auto members = ListCode::openMemberList(DBCalls::gConn(), QString());
        ListCode::memberlist_fill(grid, *members, wholeList(), totals);
    }
    state.counters["rows"] = double(grid.topRowCount());
    if (grid.topRowCount() != school().memberKeys.size())
        state.SkipWithError("the list does not hold every member");
}
BENCHMARK(BM_MemberListWholeFill)->Unit(benchmark::kMillisecond);

// A broadcast of state.range(0) members spread over the school, refreshed in place in the full
// list: their query opened and their rows rewritten.
void BM_MemberListRefreshBroadcast(benchmark::State& state)
{
    MemberListSchool& s = school();
    Grid grid;
    cformdefault layout;
    ListCode::memberlist_init(grid, layout);
    ListCode::MemberListTotals totals;
    auto all = ListCode::openMemberList(DBCalls::gConn(), QString());
    ListCode::memberlist_fill(grid, *all, wholeList(), totals);
    const ListCode::MemberListTotals whole = totals;

    const int count = int(state.range(0));
    const int step = int(s.memberKeys.size()) / count;
    for (int i = 0; i < count; ++i)
        Members::studentUpdater().add(s.memberKeys.at(i * step), true, false, {});
    Members::studentUpdater().doUpdates();
    ListCode::MemberListFill update = wholeList();
    update.updateMode = true;
    for (auto _ : state) {
        auto changed = ListCode::openBroadcastMembers(DBCalls::gConn(), QString());
        ListCode::memberlist_fill(grid, *changed, update, totals);
    }
    if (totals.activeCount != whole.activeCount || totals.totalOwing != whole.totalOwing ||
        grid.topRowCount() != s.memberKeys.size())
        state.SkipWithError("the refresh changed the totals of an unchanged school");
}
BENCHMARK(BM_MemberListRefreshBroadcast)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The price the stored grades put on a grading result: one written for a member and taken away
// again, with the member's stored grades worked out after each, never kept.
void BM_GradingResultWrittenAndRemoved(benchmark::State& state)
{
    MemberListSchool& s = school();
    Db::Connection& conn = DBCalls::gConn();
    const QString art = s.keys.arts.value(0);
    const QString belt =
        conn.scalarNative(QStringLiteral("select k from belts where art = ?1 order by level desc"),
                          {art})
            .toString();
    const QString member = s.memberKeys.value(s.memberKeys.size() / 2);
    for (auto _ : state) {
        Db::Transaction tx(conn);
        conn.execNative(QStringLiteral("insert into gradings (db, k, [membership number], artk, "
                                       "[when], result) values (?1, 'bench.grading', ?2, ?3, "
                                       "45000, ?4)"),
                        {s.keys.siteCode, member, art, belt});
        conn.execNative(QStringLiteral("delete from gradings where k = 'bench.grading'"));
    }
    if (conn.scalarNative(QStringLiteral("select count(*) from [member grade] where k = ?1 and "
                                         "MaxOfResult = ?2"),
                          {member, belt})
            .toInt() != 0)
        state.SkipWithError("the grading was kept");
}
BENCHMARK(BM_GradingResultWrittenAndRemoved)->Unit(benchmark::kMicrosecond);

} // namespace
