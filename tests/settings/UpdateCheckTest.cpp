// The update check against a web server on loopback: when a check is due, what it reads of the
// version page, the offer and its answers, a failed download tried again, a tick arriving while
// a check runs, and the switches of the Help menu and the start-up road.
#include "controls/wiremind/Wiremind.h"
#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/frmProgress.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Clock.h"
#include "settings/ui/SettingsWindows.h"
#include "settings/ui/mUpdateCheck.h"
#include "tests/support/FakeWebServer.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/UrlCatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Checks mUpdateCheck against a fake web server by the requests it sends, the state it leaves and
// the questions it asks. SetUp stores the server's address as the update site, serves a page
// naming version 3.4 and attaches the timer and the download control. A test then changes the
// page, the clock or the settings and calls tick(), which starts a check and runs events until
// gChecking falls. Tests of reading alone write the page file themselves and need no download. The
// state in mUpdateCheck::state() outlives the fixture, so TearDown detaches and clears it. Where a
// newer version will be found, the answer to the offer is queued first.
const QString kPage = QStringLiteral("/LatestVersion.html");

// A desktop of its own with a web browser registered, for as long as it lives.
class DesktopWithBrowser
{
public:
    DesktopWithBrowser()
    {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so
        // whether it was set is kept beside the value for the destructor.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("data/applications"));
        const QString exe = root.filePath(QStringLiteral("browser"));
        write(exe, "#!/bin/sh\n");
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(root.filePath(QStringLiteral("data/applications/browser.desktop")),
              "[Desktop Entry]\nType=Application\nName=browser\nExec=\"" + exe.toUtf8() +
                  "\" %u\n");
        // Makes the entry above the default for both web schemes; the name here has to match the
        // file name it was written under.
        write(root.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/http=browser.desktop\n"
              "x-scheme-handler/https=browser.desktop\n");
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    }
    ~DesktopWithBrowser()
    {
        // Runs before m_root is destroyed, so the variables no longer point into the temporary
        // folder when it is removed.
        for (const auto& [name, value, wasSet] : m_saved) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    static void write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir m_root;
    QList<Saved> m_saved;
};

} // namespace

class UpdateCheckTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        Log::install();
        ASSERT_TRUE(server.listen());
        // Reports a working connection whatever the machine's own network is doing. The lambda
        // holds a copy, as this local is gone once SetUp returns.
        Wiremind::State online;
        online.connected = online.configured = online.lan = true;
        net.setStateSource([online](const QUrl&) { return online; });
        // Well inside the 10 seconds tick() waits, so a download that hangs ends as a failure
        // before the wait gives up.
        net.setDownloadTimeout(2000);
        DBCalls::setsysvar(QStringLiteral("Update Site"), server.url(QString()));
        DBCalls::setsysvar(QStringLiteral("Check for Updates"), QStringLiteral("1"));
        page("KVVersion=3.4\r\n");
        mUpdateCheck::attach(&timer, &net);
    }
    void TearDown() override
    {
        // Detached first, since mUpdateCheck was given pointers to the timer and the control. Once
        // netHolder is reset below, the reference net must not be used.
        mUpdateCheck::attach(nullptr, nullptr);
        mUpdateCheck::state() = {};
        DBCalls::settings().gCheckUpdates = false;
        netHolder.reset();
        SchemaTest::TearDown();
    }
    void page(const QByteArray& body) { server.setPage(kPage, {200, body, {}}); }
    // A tick of the timer, and the events of the control until the check it started has ended.
    void tick()
    {
        // The call can return with the download still running, so events are run until it ends. If
        // no check was started, gChecking is already false and the wait ends at once.
        mUpdateCheck::autocheckupdate();
        EXPECT_TRUE(QTest::qWaitFor([] { return !mUpdateCheck::state().gChecking; }, 10000));
    }
    static QByteArray logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int checks() const { return server.requests(kPage); }
    void writePage(const QByteArray& body)
    {
        QFile file(mUpdateCheck::pageFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    FakeWebServer server;
    // Gone before the test's own checks of what it left behind.
    std::unique_ptr<Wiremind> netHolder = std::make_unique<Wiremind>();
    // Has to be declared after netHolder: members are initialised in the order of their
    // declaration, and this one dereferences it.
    Wiremind& net = *netHolder;
    QTimer timer;
};

TEST_F(UpdateCheckTest, TheVersionLineIsReadNumberByNumberAndOfferedAboveThisVersion)
{
    // A page of 1 MB naming 3.5 at its start and 9.9 at byte 204,800. The last version read
    // counts, so 3.5 comes out only if reading stops before the second. Each replacement is as
    // long as what it replaces, 20 and 15 bytes, which keeps the size.
    QByteArray big(1024 * 1024, 'x');
    big.replace(0, 20, "KVVersion=3.5\r\n     ");
    big.replace(200 * 1024, 15, "KVVersion=9.9\r\n");
    const struct
    {
        const char* name;
        QByteArray page;
        // Parts are compared as whole numbers: 3.10 is minor 10 and so above 3.3, while 3.03 is
        // minor 3 and equal to it. A null version means that the page names none.
        QVersionNumber version;
        const char* title; // "": no offer
    } cases[] = {
        {"this version", "<p>KVVersion=3.3</p>\n", {3, 3}, ""},
        {"this version, a nought after", "KVVersion=3.03\n", {3, 3}, ""},
        {"an older minor", "KVVersion=3.2\n", {3, 2}, ""},
        {"a later minor", "KVVersion=3.31\r\n", {3, 31}, "Talvora v3.31 now available!"},
        {"a minor of two digits", "KVVersion=3.10\n", {3, 10}, "Talvora v3.10 now available!"},
        {"the last line counts",
         "KVVersion=5.0\nKVVersion=3.6\n",
         {3, 6},
         "Talvora v3.6 now available!"},
        {"another letter case", "kvversion=4.0\n", {}, ""},
        {"a major alone", "KVVersion=4\n", {4, 0}, "Talvora v4.0 now available!"},
        {"a third part", "KVVersion= 4.0.2\n", {4, 0}, "Talvora v4.0 now available!"},
        {"no number", "KVVersion=soon\n", {}, ""},
        {"a page read only to its limit", big, {3, 5}, "Talvora v3.5 now available!"},
        {"five thousand digits", "KVVersion=" + QByteArray(5000, '9') + "\n", {}, ""},
        {"seven decimals", "KVVersion=3.1234567\n", {}, ""},
        {"no version after a version",
         "KVVersion=3.6\nKVVersion=123456.7\n",
         {3, 6},
         "Talvora v3.6 now available!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePage(c.page);
        EXPECT_EQ(mUpdateCheck::readversion(mUpdateCheck::pageFile()), c.version);
        dialogs().clear();
        dialogs().answer(Dialogs::No);
        mUpdateCheck::checkversion(mUpdateCheck::pageFile());
        if (*c.title) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QString::fromLatin1(c.title));
            // From "Talvora v3.31 now available!" the second word is "v3.31", and mid(1) leaves
            // "3.31" for the opening of the text.
            const QString shown = QString::fromLatin1(c.title).section(u' ', 1, 1).mid(1);
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                QStringLiteral("Version ") + shown +
                QStringLiteral(" of Talvora is now available for download! ")));
        } else {
            EXPECT_TRUE(dialogs().asked().isEmpty());
        }
    }
    QFile::remove(mUpdateCheck::pageFile());
    EXPECT_TRUE(mUpdateCheck::readversion(mUpdateCheck::pageFile()).isNull()) << "no file";
    EXPECT_TRUE(logText().contains("the version page names no version, ignored: 123456.7"))
        << logText().toStdString();
}

TEST_F(UpdateCheckTest, YesHandsTheDownloadPageToTheBrowserAndNoLeavesItClosed)
{
    writePage("KVVersion=3.4");
    const DesktopWithBrowser desktop;
    UrlCatcher browser({QStringLiteral("http"), QStringLiteral("https")});
    // The same page is checked twice. No has to leave the list empty, so the one address found
    // after Yes comes from the second call.
    dialogs().answer(Dialogs::No);
    mUpdateCheck::checkversion(mUpdateCheck::pageFile());
    EXPECT_TRUE(browser.opened.isEmpty());
    dialogs().answer(Dialogs::Yes);
    mUpdateCheck::checkversion(mUpdateCheck::pageFile());
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first(), QUrl(server.url(QStringLiteral("/downloads"))));
}

TEST_F(UpdateCheckTest, ACheckRunsAtOnceThenOnTheSecondCalendarDayAfter)
{
    dialogs().answer(Dialogs::No);
    tick();
    EXPECT_EQ(checks(), 1) << "no check since switching on: at once";
    EXPECT_EQ(mUpdateCheck::state().gLastCheck, Clock::now());
    EXPECT_FALSE(mUpdateCheck::state().gChecking);
    EXPECT_FALSE(mUpdateCheck::state().gProgress) << "the progress window has gone";
    EXPECT_EQ(dialogs().messages().size(), 1);

    // A check late on a Monday: not again on Tuesday, again from Wednesday midnight.
    mUpdateCheck::state().gLastCheck = QDateTime(QDate(2024, 11, 11), QTime(23, 0));
    // One second lies between the two ticks, and at the later one just 25 hours have passed since
    // the check: the calendar date decides, not a span of 48 hours.
    const struct
    {
        QDateTime now;
        int checks;
    } ticks[] = {{QDateTime(QDate(2024, 11, 12), QTime(23, 59, 59)), 1},
                 {QDateTime(QDate(2024, 11, 13), QTime(0, 0)), 2}};
    for (const auto& t : ticks) {
        dialogs().answer(Dialogs::No);
        Clock::setFixed(t.now);
        tick();
        EXPECT_EQ(checks(), t.checks) << t.now.toString().toStdString();
    }

    // Switched off and on again: at once, though a check has just run.
    mUpdateCheck::disableupdatecheck();
    EXPECT_FALSE(timer.isActive());
    mUpdateCheck::enableupdatecheck();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), mUpdateCheck::FirstTickMs);
    dialogs().answer(Dialogs::No);
    // The clock still stands at the Wednesday midnight of the last check, so a third request shows
    // that switching off and on drops the wait.
    tick();
    EXPECT_EQ(checks(), 3);

    // Off in the database: nothing, and the option follows what is stored.
    DBCalls::setsysvar(QStringLiteral("Check for Updates"), QStringLiteral("0"));
    // Switching on reads the stored value again. With "0" there gCheckUpdates turns false and the
    // tick sends nothing, so the total stays at 3.
    mUpdateCheck::enableupdatecheck();
    tick();
    EXPECT_EQ(checks(), 3);
    EXPECT_FALSE(DBCalls::settings().gCheckUpdates);
}

TEST_F(UpdateCheckTest, AFailedDownloadIsTriedAgainAtTheNextTickWithTheProgressWindow)
{
    server.setPage(kPage, {404, "gone", {}});
    QStringList progress;
    // Notes what the user sees at the moment the download ends. By the time tick() returns the
    // window has gone, so it has to be read from inside the signal.
    const auto watch = [&] {
        const frmProgress* shown = mUpdateCheck::state().gProgress;
        progress << (shown && shown->isVisible()
                         ? shown->windowTitle() + QStringLiteral(": ") + shown->lblmsg()->text()
                         : QStringLiteral("none"));
    };
    QObject::connect(&net, &Wiremind::DownloadFailed, watch);
    QObject::connect(&net, &Wiremind::DownloadComplete, watch);
    // Qt calls slots in the order they were connected, so attaching again here lets the watch find
    // the window before the check's own handler closes it.
    mUpdateCheck::attach(&timer, &net); // after the watch, as the program connects it first
    tick();
    // A failure records no last check, which leaves the next tick due at once instead of two days
    // on.
    EXPECT_FALSE(mUpdateCheck::state().gLastCheck.isValid());
    EXPECT_FALSE(mUpdateCheck::state().gProgress);
    EXPECT_FALSE(mUpdateCheck::state().gChecking);
    page("KVVersion=3.3");
    tick();
    EXPECT_EQ(progress, (QStringList{"Checking for Updates: Connecting...",
                                     "Checking for Updates: Connecting..."}));
    EXPECT_EQ(checks(), 2);
    EXPECT_EQ(mUpdateCheck::state().gLastCheck, Clock::now());
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "nothing newer: nothing shown";
}

TEST_F(UpdateCheckTest, ATickArrivingWhileACheckRunsStartsNoSecondOne)
{
    bool wasChecking = false;
    QObject::connect(&net, &Wiremind::DownloadComplete, [&] {
        // Runs inside the completion signal, while gChecking is still true. The call has to return
        // without sending a request and without lowering the flag.
        mUpdateCheck::autocheckupdate();
        wasChecking = mUpdateCheck::state().gChecking;
    });
    mUpdateCheck::attach(&timer, &net);
    dialogs().answer(Dialogs::No);
    tick();
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(wasChecking) << "the tick leaves the running check alone";
    EXPECT_FALSE(mUpdateCheck::state().gChecking);
}

TEST_F(UpdateCheckTest, NoConnectionOrNoSiteChecksNothingAndTriesAgainLater)
{
    // The offline case keeps the working server's address, so its zero requests come from the
    // connection state alone. The other two are connected and fail on the address.
    const struct
    {
        const char* name;
        bool connected;
        QString site;
    } cases[] = {
        {"offline", false, server.url(QString())},
        {"a site nobody answers", true, QStringLiteral("http://127.0.0.1:1")},
        {"not a web address", true, QStringLiteral("file:///etc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wiremind::State state;
        state.connected = c.connected;
        net.setStateSource([state](const QUrl&) { return state; });
        DBCalls::setsysvar(QStringLiteral("Update Site"), c.site);
        tick();
        EXPECT_EQ(checks(), 0);
        EXPECT_FALSE(mUpdateCheck::state().gChecking);
        EXPECT_FALSE(mUpdateCheck::state().gLastCheck.isValid());
        EXPECT_TRUE(dialogs().asked().isEmpty());
    }
}

TEST_F(UpdateCheckTest, AHugeOrEndlessPageIsAbandonedAtItsLimitAndNothingIsKept)
{
    const struct
    {
        const char* name;
        FakeWebServer::Page page;
    } cases[] = {
        {"8 MB", {200, QByteArray(8 * 1024 * 1024, 'x'), {}}},
        {"a page that never ends", {200, QByteArray(16 * 1024, 'y'), {}, true}},
        {"a page that never ends, in chunks of a megabyte",
         {200, QByteArray(1024 * 1024, 'w'), {}, true}},
    };
    net.setCacheDirectory(homeFile(QStringLiteral("netcache")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPage(kPage, c.page);
        // The count runs on from case to case, so each case is measured against its value before
        // the tick.
        const int hungUp = server.hungUp();
        tick();
        EXPECT_FALSE(mUpdateCheck::state().gLastCheck.isValid()) << "tried again at the next tick";
        EXPECT_FALSE(mUpdateCheck::state().gProgress);
        EXPECT_FALSE(QFileInfo::exists(mUpdateCheck::pageFile()));
        EXPECT_TRUE(dialogs().asked().isEmpty());
        // An endless page has no finish of its own, so the connection must be broken from the
        // program's side. The server may notice that late, hence the wait.
        if (c.page.endless) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.hungUp() > hungUp; }, 10000))
                << "the program stopped reading";
        }
    }
    // Nothing of either was kept in a cache either.
    const QDir cache(net.cacheDirectory());
    EXPECT_TRUE(!cache.exists() ||
                cache.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort).isEmpty());
    EXPECT_TRUE(logText().contains("the version page could not be downloaded"));
}

TEST_F(UpdateCheckTest, ASlowSiteNeverHoldsUpTheUsersTyping)
{
    server.setSilent(true);
    net.setDownloadTimeout(500);
    QLineEdit box;
    box.show();
    box.activateWindow();
    // Called directly, because tick() would not return until the check had ended.
    mUpdateCheck::autocheckupdate();
    ASSERT_TRUE(mUpdateCheck::state().gChecking) << "the check waits for the site";
    // Typed while the site keeps the check waiting: the keys arrive at once.
    QTest::keyClicks(&box, QStringLiteral("Lee"));
    EXPECT_EQ(box.text(), QStringLiteral("Lee"));
    EXPECT_TRUE(mUpdateCheck::state().gChecking);
    EXPECT_TRUE(QTest::qWaitFor([] { return !mUpdateCheck::state().gChecking; }, 10000));
    EXPECT_FALSE(mUpdateCheck::state().gLastCheck.isValid());
    EXPECT_FALSE(mUpdateCheck::state().gProgress);
}

TEST_F(UpdateCheckTest, TheSiteIsASettingAndSecureByDefault)
{
    db().execNative("delete from [System Variables] where Variable = 'Update Site'");
    EXPECT_TRUE(mUpdateCheck::versionPage().startsWith(QStringLiteral("https://")));
    // The slash that ends this setting must not be doubled when the page name is put after it.
    DBCalls::setsysvar(QStringLiteral("Update Site"), QStringLiteral("https://example.org/kv/"));
    EXPECT_EQ(mUpdateCheck::versionPage(),
              QStringLiteral("https://example.org/kv/LatestVersion.html"));
}

TEST_F(UpdateCheckTest, TheSettingsRegistrationInstallsTheSwitches)
{
    Settings::registerWindows();
    auto& h = StartupHooks::hooks();
    ASSERT_TRUE(h.enableupdatecheck && h.clearchecking && menus::services().disableupdatecheck);
    // Raised by hand, as if a check were running, to see the hook lower it.
    mUpdateCheck::state().gChecking = true;
    h.clearchecking();
    EXPECT_FALSE(mUpdateCheck::state().gChecking);
    h.enableupdatecheck();
    EXPECT_TRUE(timer.isActive());
    menus::services().disableupdatecheck();
    EXPECT_FALSE(timer.isActive());
    // The registrations are shared by the whole program, so they are emptied again; later tests in
    // the same run would otherwise find them filled.
    WindowFactory::reset();
    StartupHooks::reset();
    menus::resetServices();
}
