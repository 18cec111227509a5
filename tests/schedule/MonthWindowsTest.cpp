// The month windows refreshed after a typed attendance, through stand-ins.
#include "schedule/ui/MonthWindows.h"

#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace monthstandins {

QStringList& calls()
{
    static QStringList list;
    return list;
}

class frmMonth : public QWidget, public KindStandIn<MonthWindow>, public MonthList
{
    Q_OBJECT
    Q_INTERFACES(MonthList)
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
    void reloadstudents() override { calls() << objectName(); }
};

// An open window of another kind, there to show that a refresh leaves it alone and that passing it
// as the exception excludes nothing.
class frmStudents : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
};

} // namespace monthstandins

using namespace monthstandins;

class MonthWindowsTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // The log still holds the previous test's names, so it is emptied before each one.
        calls().clear();
        for (const char* name : {"first", "second", "third"}) {
            auto window = std::make_unique<frmMonth>();
            window->setObjectName(QLatin1String(name));
            // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
            m_months.push_back(window.get());
            m_windows.push_back(std::move(window));
        }
        // Added last, because the test reaches this window through m_windows.back().
        m_windows.push_back(std::make_unique<frmStudents>());
    }
    void TearDown() override
    {
        m_windows.clear();
        WindowFactory::reset();
        TalvoraTest::TearDown();
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
    // Non-owning views into m_windows, dangling once TearDown clears that vector.
    std::vector<frmMonth*> m_months;
};

TEST_F(MonthWindowsTest, EveryMonthWindowButTheOneGivenReloads)
{
    Attendance::refreshMonthWindows(m_months[1]);
    // Sorting keeps the order in which the windows are refreshed out of the expectation.
    calls().sort();
    EXPECT_EQ(calls(), QStringList({"first", "third"}));

    calls().clear();
    Attendance::refreshMonthWindows(nullptr);
    calls().sort();
    EXPECT_EQ(calls(), QStringList({"first", "second", "third"}));

    calls().clear();
    Attendance::refreshMonthWindows(m_windows.back().get());
    calls().sort();
    EXPECT_EQ(calls(), QStringList({"first", "second", "third"}))
        << "a window that is no month window excludes none";
}

#include "MonthWindowsTest.moc"
