#include "core/ui/Startup.h"

#include "core/BackgroundCheck.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/HomeFolder.h"
#include "core/Log.h"
#include "core/RoutinesFileTypes.h"
#include "core/Session.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "core/WholeFileCheck.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/DrawnInPlace.h"
#include "core/ui/EventGuard.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/dlgWizard1.h"
#include "core/ui/frmLoadup.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace Routines {
namespace {
QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

QPointer<frmLoadup>& splash()
{
    static QPointer<frmLoadup> w;
    return w;
}

bool& setupStepRuns()
{
    static bool runs = false;
    return runs;
}

// From the set-up's first step until its windows are all shown and the rest is done.
bool& setupInTurns()
{
    static bool runs = false;
    return runs;
}

void setupAfterWindows(QWidget* shownLast);

// A start-up step that fails is passed over; the road goes on.
template <typename Step> void tryStep(const char* name, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        qCWarning(lcStartup) << "start-up step" << name << "failed:" << e.what();
    }
}

// The whole file's check is told to the user once the road is through, as before the check
// ran beside the start: once a session.
struct CheckToldOnce
{
    bool connected = false;
};

void tellWholeFileCheck(const QString& damage)
{
    if (damage.isEmpty())
        return;
    // Nothing more is written to a damaged file (its write gate refuses it): everything closes
    // as File, Exit does, and nothing asks to save what cannot be saved.
    Routines::endOnUnwritableFile(QStringLiteral("FATAL DB Error"), damage);
}

void onSplashUnloaded()
{
    // A splash that goes with the program starts nothing.
    if (Routines::closing() || !DBCalls::gConn().isOpen())
        return;
    checkWholeFile();
    // The closing check starts even when no main window could be opened, so that a program
    // left with no window ends instead of running on unseen.
    if (auto& start = StartupHooks::hooks().startBackgroundTimers)
        start();
}
} // namespace

QWidget* gMainWindow()
{
    return mainWindow();
}

void setMainWindow(QWidget* window)
{
    mainWindow() = window;
}

frmLoadup* gSplash()
{
    return splash();
}

void resetStartup()
{
    mainWindow().clear();
    splash().clear();
    setupInTurns() = false;
}

bool startup()
{
    auto& h = StartupHooks::hooks();
    tryStep("folder", [] { QDir::setCurrent(HomeFolder::path()); });
    tryStep("help", [&] {
        if (h.inithelp)
            h.inithelp();
    });
    tryStep("file types", [] { Routines::registerfiletypes(); });
    tryStep("settings key",
            [] { DBCalls::setRegKey(QStringLiteral("Software\\Corvessa\\Talvora")); });

    if (DBCalls::opendb() != DBCalls::OpenResult::Opened)
        return false;
    Log::writeHeld();
    tryStep("home files", [&] {
        if (h.installHomeFiles)
            h.installHomeFiles();
    });
    bool wizardDone = false;
    try {
        wizardDone = dlgWizard1::initialised();
    } catch (const std::exception& e) {
        // Without the first member nothing after this can work: say why and end.
        StartupFailure::report(QStringLiteral("FATAL DB Error"), QString::fromUtf8(e.what()));
    }
    if (!wizardDone)
        return false;

    auto* window = new frmLoadup;
    window->setAttribute(Qt::WA_DeleteOnClose);
    splash() = window;
    QObject::connect(window, &frmLoadup::unloaded, window, &onSplashUnloaded);
    // A check that fails asks for a login: nobody gets in unchecked.
    bool loginNeeded = true;
    tryStep("login check", [&] {
        auto rs = DBCalls::gConn().openRecordset(
            QStringLiteral("select k from members where canlogin=Yes"));
        loginNeeded = !rs->eof();
    });
    if (loginNeeded)
        window->needlogin();
    tryStep("splash", [&] {
        window->pb()->setValue(0);
        window->show();
        // From here a second start has a window to bring forward.
        mMain::acceptHandovers();
        window->focusLogin();
        DrawnInPlace::draw(window);
    });
    tryStep("background window", [&] {
        if (h.createBackgroundWindow) {
            if (QWidget* back = h.createBackgroundWindow()) {
                back->setVisible(false);
                back->setGeometry(Twips::toPixels(-10), Twips::toPixels(-10), 1, 1);
                back->setWindowTitle(QStringLiteral("no"));
            }
        }
    });
    // The first icon a window asks of the style loads Qt's image plugins, tens of milliseconds on
    // a busy desk: loaded here while the splash is up, not in the turn that makes the first main
    // window.
    tryStep("image plugins", [] { QImageReader::supportedImageFormats(); });
    // A step above that ended the program has closed everything: then nothing is left to run.
    if (!DBCalls::gConn().isOpen())
        return false;
    // Without a login the set-up starts as soon as the road is back in the event loop: the
    // splash is shown whole and nobody waits for a fade.
    if (frmLoadup* shown = splash(); shown && !loginNeeded)
        QMetaObject::invokeMethod(shown, EventGuard::guarded(shown, &frmLoadup::beginSetup),
                                  Qt::QueuedConnection);
    return true;
}

void checkWholeFile()
{
    if (!DBCalls::gConn().isOpen())
        return;
    bool& connected = Session::current().part<CheckToldOnce>().connected;
    if (connected)
        return;
    connected = true;
    // Started by the opening; a session opened otherwise is checked from now.
    WholeFileCheck::start(DBCalls::gDBPath());
    BackgroundCheck* check = WholeFileCheck::check();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, check, &BackgroundCheck::stop);
    if (const std::optional<QString>& ended = check->result())
        tellWholeFileCheck(*ended);
    else
        QObject::connect(check, &BackgroundCheck::finished, check, &tellWholeFileCheck);
}

BackgroundCheck* wholeFileCheck()
{
    return WholeFileCheck::check();
}

bool runSetup(const std::function<void()>& step)
{
    const QScopedValueRollback<bool> runs(setupStepRuns(), true);
    return EventGuard::run(
        step, [](const QString& text) { StartupFailure::report(QStringLiteral("Error"), text); });
}

bool setupRunning()
{
    return setupStepRuns() || setupInTurns();
}

void endProgramLater()
{
    // Closing everything deletes the windows, so the program's end runs from the event loop,
    // never inside one of their handlers. A failure on the way out is shown, and the program
    // still ends.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (!EventGuard::run([] { mMain::shutdown(true); }))
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void startnologin()
{
    DBCalls::setinstructor(QString());
    afterlogin();
}

void afterlogin()
{
    auto& h = StartupHooks::hooks();
    DBCalls::loadsettings();
    DataLinks::reloadlists();
    if (h.loadsysaccounts)
        h.loadsysaccounts();
    if (h.loadmandatory)
        h.loadmandatory();
    // Fingerprint rows nobody claimed; a day's grace, so that a row another computer is
    // claiming at this moment is left alone.
    tryStep("fingerprint clean-up", [] {
        DBCalls::gConn().execute(
            QStringLiteral("delete from [other id] where member is null and created < ?"),
            {Db::toSerial(Clock::now()) - 1.0});
    });
    if (h.initLocale)
        h.initLocale();

    // The windows come a step at each turn of the event loop, the desk answering between; the
    // set-up goes on once they are all shown.
    setupInTurns() = true;
    const auto abandoned = [] { setupInTurns() = false; };
    auto restored = [abandoned](int count, QWidget* shownLast) {
        auto& hooks = StartupHooks::hooks();
        if (count == 0 && hooks.openFirstMemberList) {
            hooks.openFirstMemberList([](QWidget* first) { setupAfterWindows(first); }, abandoned);
            return;
        }
        setupAfterWindows(shownLast);
    };
    try {
        if (h.restoreWindows)
            h.restoreWindows(std::move(restored), abandoned);
        else
            restored(0, nullptr);
    } catch (...) {
        abandoned();
        throw;
    }
}

namespace {
void finishSetup(QWidget* shownLast)
{
    auto& h = StartupHooks::hooks();
    Db::Connection& conn = DBCalls::gConn();
    setMainWindow(shownLast);

    if (frmLoadup* window = splash())
        window->unload();
    // How long a start takes to a window staff can use: QT_LOGGING_RULES turns it on.
    if (QWidget* shown = gMainWindow())
        qCInfo(lcStartupShown) << "the first main window is shown:"
                               << shown->metaObject()->className();

    if (h.loadCashDrawer)
        h.loadCashDrawer();
    if (h.startScanLinks)
        h.startScanLinks();
    if (h.autocheckupdates)
        h.autocheckupdates();

    const QDate tomorrow = Clock::today().addDays(1);
    auto overdue = conn.openRecordset(
        QStringLiteral("select k from todo where deleted is null and completed is null and due "
                       "< dateserial(?,?,?)"),
        {tomorrow.year(), tomorrow.month(), tomorrow.day()});
    const bool anyOverdue = !overdue->eof();
    overdue.reset();
    if (anyOverdue && h.openTodo)
        h.openTodo();

    if (h.clearchecking)
        h.clearchecking();
    if (DBCalls::settings().gCheckUpdates && h.enableupdatecheck)
        h.enableupdatecheck();
    qCInfo(lcStartup) << "the set-up is done";
}

void setupAfterWindows(QWidget* shownLast)
{
    const auto through = qScopeGuard([] { setupInTurns() = false; });
    // Inside the handler that began the set-up, its guard takes a failure; from the windows' last
    // turn, a failure ends the program as one before them does.
    if (setupStepRuns())
        finishSetup(shownLast);
    else if (!runSetup([shownLast] { finishSetup(shownLast); }))
        endProgramLater();
}
} // namespace

} // namespace Routines
