// The isolation every test runs in, seen from a child run of this program: a test that leaves
// a window open or the default locale changed fails and names what it left, and the next test
// finds none of that, nor the clock, dialogs, log, environment or folders an earlier one changed.
#include "tests/support/TestIsolation.h"

#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/SingleInstance.h"
#include "platform/base/Clock.h"
#include "platform/base/WaitClock.h"
#include "tests/support/ChildTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QWidget>
#include <optional>

namespace {

// The parent test sets this variable in the child's environment. Only its presence is read, so the
// value does not matter, and in an ordinary run every IsolationChild test skips itself.
const char* const kChild = "TALVORA_ISOLATION_CHILD";

// A category of this test's own, so that one child test can switch its warnings off by a filter
// rule and the next can ask whether they are on again.
Q_LOGGING_CATEGORY(lcSelfTest, "talvora.selftest")

bool inChild()
{
    return qEnvironmentVariableIsSet(kChild);
}

// What the changing test saw, for the test after it.
QString& earlierHome()
{
    // A static keeps the value after the test that stored it has ended. That works because the
    // child runs its tests one after another in a single process.
    static QString home;
    return home;
}
QtMessageHandler& earlierHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
QtMessageHandler currentHandler()
{
    // Qt offers no call that only reads the handler, but installing one returns the one before it.
    // So null goes in for a moment and the returned handler is put straight back.
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    return handler;
}

// A dialog layer that outlives the test which installs it and never restores what it replaced.
class LeftDialogs : public Dialogs::Provider
{
public:
    Dialogs::Button message(const Dialogs::Message&) override { return Dialogs::Ok; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseSaveFile(const Dialogs::FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

} // namespace

TEST(IsolationChild, LeavesAWindowOpen)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of TestIsolationTest";
    // The window has no parent and is never deleted here, so it is still shown when the test body
    // ends. Its name and title must match the failure text that the parent test looks for.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("leftBehind"));
    window->setWindowTitle(QStringLiteral("Left open"));
    window->show();
}

TEST(IsolationChild, LeavesTheLocaleChanged)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of TestIsolationTest";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

TEST(IsolationChild, ChangesWhatIsPutBack)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of TestIsolationTest";
    // Kept first, since the next test has a home of its own and could not find this one's path
    // otherwise.
    earlierHome() = TestIsolation::home();
    QFile file(QDir(earlierHome()).filePath(QStringLiteral("left.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    Clock::setFixed(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    WaitClock::setFixed();
    // Static, so that the installed pointer still points to a living object once this body
    // returns.
    static LeftDialogs dialogs;
    Dialogs::install(&dialogs);
    Session::current().setUser(QStringLiteral("HQ.left"));
    ASSERT_TRUE(mMain::firstinstance(QStringLiteral("TalvoraIsolation")));
    // Read before Log::install, so that the next test compares its handler with the one in force
    // before the log was installed.
    earlierHandler() = currentHandler();
    Log::install();
    QLoggingCategory::setFilterRules(QStringLiteral("talvora.selftest.warning=false"));
    qputenv("TALVORA_LEFT_BEHIND", "yes");
    QDir::setCurrent(earlierHome());
}

// Depends on ChangesWhatIsPutBack having run just before it in the same process, as it compares
// with the home and handler kept there. Googletest runs a suite's tests in the order they are
// defined unless told to shuffle.
TEST(IsolationChild, TheNextTestFindsNoneOfIt)
{
    if (!inChild())
        GTEST_SKIP() << "runs only as a child of TestIsolationTest";
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("leftBehind"));
    EXPECT_EQ(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_FALSE(WaitClock::isFixed());
    // The provider in place is read by what install returns: had the earlier test's dialogs
    // stayed, their address would come back instead of null.
    EXPECT_EQ(Dialogs::install(nullptr), nullptr);
    EXPECT_TRUE(Session::current().user().isEmpty());
    EXPECT_FALSE(mMain::holdsInstance());
    EXPECT_TRUE(lcSelfTest().isWarningEnabled());
    EXPECT_FALSE(qEnvironmentVariableIsSet("TALVORA_LEFT_BEHIND"));
    EXPECT_NE(QDir::currentPath(), earlierHome());
    // A home of its own; the earlier one is gone.
    EXPECT_NE(TestIsolation::home(), earlierHome());
    EXPECT_EQ(qEnvironmentVariable("TALVORA_HOME"), TestIsolation::home());
    EXPECT_FALSE(QFile::exists(earlierHome()));
    EXPECT_EQ(currentHandler(), earlierHandler());
}

// Runs the IsolationChild tests in a second process, because two of them are meant to fail and
// would otherwise fail this program too. The verdicts are then read from the child's printed
// output.
TEST(TestIsolationTest, WhatATestLeavesFailsItAndNeverReachesTheNext)
{
    QProcessEnvironment env = ChildTest::environment();
    env.insert(kChild, QStringLiteral("1"));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    ChildTest::start(child, QStringLiteral("IsolationChild.*"), env);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // A crash would also be a failure of the child, so a normal exit is asked for apart from the
    // non-zero code that the two failing tests must give.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_NE(child.exitCode(), 0) << out.toStdString();

    struct Case
    {
        const char* test;
        bool fails;
        const char* says; // what the failure names
    };
    const Case cases[] = {
        {"LeavesAWindowOpen", true,
         "The test left a window open: QWidget \"leftBehind\" titled \"Left open\" (shown)"},
        {"LeavesTheLocaleChanged", true,
         "The test left the default locale at de_DE instead of en_US"},
        {"ChangesWhatIsPutBack", false, nullptr},
        {"TheNextTestFindsNoneOfIt", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        // These are the result lines googletest prints, such as "[  FAILED  ]
        // IsolationChild.LeavesAWindowOpen". A skipped test prints neither form, so a child that
        // did not see the variable cannot pass here.
        const QString verdict = c.fails ? QStringLiteral("[  FAILED  ] IsolationChild.%1")
                                        : QStringLiteral("[       OK ] IsolationChild.%1");
        EXPECT_TRUE(out.contains(verdict.arg(QLatin1String(c.test)))) << out.toStdString();
        if (c.says) {
            EXPECT_TRUE(out.contains(QLatin1String(c.says))) << out.toStdString();
        }
    }
}
