// The field marks on a large school: the pass that brings the alert look of four open member
// lists of 5,000 rows up to date when 1,000 members owe data, and a right click on "Date of
// Birth:" that makes it mandatory (or not) for 10,000 members with ten member windows open.
#include "bench/members/MembersSchool.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "members/fieldhandler.h"
#include "members/ui/FieldLabels.h"
#include "members/ui/frmStudent.h"
#include "members/ui/mfixRequested.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/KindStandIns.h"

#include <QLabel>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kListRows = 5000;
constexpr int kOwing = 1000;
constexpr int kMemberWindows = 10;

// The list windows as the pass finds them: main list windows of their kind, whose list the kind's
// interface hands over.
template <class Interface> class ListStandIn : public QWidget, public KindStandIn<Interface>
{
public:
    GridView* view = nullptr;
    GridView* listView() const override { return view; }
};
class frmStudents : public ListStandIn<MemberListWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
};
class frmMonth : public ListStandIn<MonthWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
};
class frmEvent : public ListStandIn<EventWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    frmEvent() { WindowKinds::mark(this, EventKind); }
};
class frmContracts : public ListStandIn<ContractsWindow>
{
    Q_OBJECT
    Q_INTERFACES(MainList)
public:
    frmContracts() { WindowKinds::mark(this, ContractsKind); }
};

class MarksSchool
{
public:
    MarksSchool() : m_school(membersSchool(), [](const LargeSchoolKeys&) { opened(); })
    {
        Db::Connection& conn = DBCalls::gConn();
        const auto rs = conn.openNative(QStringLiteral("select k from Members order by id"));
        for (; !rs->eof(); rs->moveNext())
            members << rs->value(0).toString();
        Db::Transaction tx(conn);
        // Every fifth member has no date of birth; every fifth of the listed ones owes notes.
        conn.execNative(QStringLiteral("update Members set DOB = null where id % 5 = 0"));
        for (int i = 0; i < kOwing; ++i)
            conn.execNative(QStringLiteral("insert into datareq (student, field, src) "
                                           "values (?, 'Notes', 1)"),
                            {members.at(i * (kListRows / kOwing))});
        tx.commit();
        DataLinks::reloadlists();
        opened();
    }

    void use() { m_school.use(); }
    QStringList members;

private:
    static void opened()
    {
        DBCalls::settings().gPhotoExpires = 365;
        fieldhandler::loadmandatory();
    }

    ConnectedSchool m_school;
};

MarksSchool& school()
{
    static MarksSchool instance;
    instance.use();
    return instance;
}

struct MemberList
{
    std::unique_ptr<QWidget> window;
    Grid* grid = nullptr;
};

// 5,000 member rows in the normal look, one in fifty with a photo out of date.
template <class Kind> MemberList memberList(const char* gridName, const char* keyCell)
{
    MemberList list;
    auto window = std::make_unique<Kind>();
    auto* view = new GridView(window.get());
    window->view = view;
    list.window = std::move(window);
    view->setObjectName(QLatin1String(gridName));
    list.grid = &view->grid();
    Grid& grid = *list.grid;
    const QDate today = Clock::today();
    for (int i = 0; i < kListRows; ++i) {
        const int row = grid.addRow(school().members.at(i));
        grid.setValue(row, QString::fromLatin1(keyCell), school().members.at(i));
        grid.setValue(row, QStringLiteral("membernumber"), 1000 + i);
        grid.setValue(row, QStringLiteral("lastphoto"),
                      QDateTime(today.addDays(i % 50 == 1 ? -400 : -30), QTime()));
        grid.setValue(row, QStringLiteral("req"), 0);
        ListCode::setrowalert(grid.cell(row, QStringLiteral("membernumber")).style(), false);
    }
    return list;
}

void clearAlerts(std::vector<MemberList>& lists)
{
    for (MemberList& list : lists) {
        for (int row = 0; row < list.grid->rowCount(); ++row)
            ListCode::setrowalert(list.grid->cell(row, QStringLiteral("membernumber")).style(),
                                  false);
    }
}

int alerts(std::vector<MemberList>& lists)
{
    int shown = 0;
    for (MemberList& list : lists) {
        for (int row = 0; row < list.grid->rowCount(); ++row)
            shown +=
                list.grid->cell(row, QStringLiteral("membernumber")).style().bold.value_or(false);
    }
    return shown;
}

// Arg 0: every owing row turns to the alert look at each pass; arg 1: every row already shows
// what it should, so the pass only reads.
void BM_ListPassFourListsOf5000Rows(benchmark::State& state)
{
    school();
    std::vector<MemberList> lists;
    lists.push_back(memberList<frmStudents>("tlstMonth", "k"));
    lists.push_back(memberList<frmMonth>("tlstMonth", "k"));
    lists.push_back(memberList<frmEvent>("tlstEvent", "memberk"));
    lists.push_back(memberList<frmContracts>("tlstContracts", "k"));
    const bool settled = state.range(0) == 1;
    if (settled)
        mfixRequested::markrequested();
    for (auto _ : state) {
        if (!settled) {
            state.PauseTiming();
            clearAlerts(lists);
            state.ResumeTiming();
        }
        mfixRequested::markrequested();
    }
    // 1,000 owing and 100 out-of-date photos (none of them owing) in each list.
    if (alerts(lists) != 4 * (kOwing + kListRows / 50))
        state.SkipWithError("the pass did not show every member's alert");
}
BENCHMARK(BM_ListPassFourListsOf5000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each press turns the field over: mandatory, then not, then mandatory again.
void BM_RightClickDateOfBirthWithTenMemberWindows(benchmark::State& state)
{
    MarksSchool& s = school();
    std::vector<std::unique_ptr<frmStudent>> windows;
    for (int i = 0; i < kMemberWindows; ++i) {
        windows.push_back(std::make_unique<frmStudent>());
        int tab = frmStudent::Personal;
        windows.back()->set_student(s.members.at(i * 5), QString(), tab, QString());
    }
    frmStudent& first = *windows.front();
    QLabel* label = first.findChild<QLabel*>(QStringLiteral("lbl_ddob"));
    if (!label) {
        state.SkipWithError("the member window has no Date of Birth label");
        return;
    }
    for (auto _ : state)
        fieldhandler::labelclick(first, *label, Qt::RightButton);
    if (fieldhandler::isBold(*label) != (state.iterations() % 2 == 1))
        state.SkipWithError("the press did not turn the field over");
    // Leave the field as it was found for the next run.
    if (fieldhandler::isBold(*label))
        fieldhandler::labelclick(first, *label, Qt::RightButton);
}
BENCHMARK(BM_RightClickDateOfBirthWithTenMemberWindows)->Unit(benchmark::kMillisecond);

} // namespace

#include "FieldMarksBench.moc"
