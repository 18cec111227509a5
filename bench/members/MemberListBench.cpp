// The member list on the large school: the refresh in place of the members of one broadcast,
// and what a grading result costs the stored grades. The whole browser's fill is in
// MemberBrowserBench.cpp.
#include "bench/members/MembersSchool.h"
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

#include <benchmark/benchmark.h>

namespace {

class MemberListSchool
{
public:
    MemberListSchool() : m_school(membersSchool())
    {
        m_school.use();
        auto members =
            DBCalls::gConn().openNative(QStringLiteral("select k from Members order by id"));
        for (; !members->eof(); members->moveNext())
            memberKeys << members->text(QStringLiteral("k"));
    }

    void use() { m_school.use(); }
    const LargeSchoolKeys& keys() const { return m_school.keys(); }
    QStringList memberKeys;

private:
    ConnectedSchool& m_school; // read as written
};

MemberListSchool& school()
{
    static MemberListSchool instance;
    instance.use();
    return instance;
}

ListCode::MemberListFill wholeList()
{
    ListCode::MemberListFill how;
    how.artk = school().keys().arts.value(0);
    return how;
}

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
    const QString art = s.keys().arts.value(0);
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
                        {s.keys().siteCode, member, art, belt});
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
