#include "devices/ui/frmback.h"

#include "core/DBCalls.h"
#include "core/DatabaseFileWatch.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowKinds.h"
#include "devices/ArtIcons.h"
#include "devices/CheckIn.h"
#include "devices/cTessory.h"
#include "devices/commports.h"
#include "lists/IconTheme.h"
#include "lists/ui/SliceRunner.h"
#include "lists/ui/appIcon.h"
#include "members/ui/StudentUpdater.h"
#include "menus/menusIcons.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "schedule/AttendPrintMonth.h"
#include "schedule/RecordAttendance.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHostInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <functional>
#include <utility>
#include <vector>

namespace {

const char* const DragPointers[] = {"students", "printer", "crate", "tick", "give"};

// How a scan saved and not read again is told; nobody may be at the desk, so it says whose.
AfterSave::Told scanSaved(const QString& member, const QString& unread)
{
    return {.title = QStringLiteral("Scan Saved"),
            .saved = QStringLiteral("The attendance of the member %1 scanned was saved")
                         .arg(CheckIn::shown(member)),
            .unread = unread,
            .then = QStringLiteral("Open the windows showing the member again to see it.")};
}

// What a scan does from the background window. With `told`, what the open windows are to be told
// of a scan recorded waits there for the caller, who runs it once the scan's transaction has
// committed; without, they are told at once, the recording having committed itself.
CheckIn::Actions checkInActions(std::vector<std::function<void()>>* told = nullptr)
{
    const auto tell = [told](std::function<void()> telling) {
        if (told)
            told->push_back(std::move(telling));
        else
            telling();
    };
    return {[](const QString& device, const QString& type, const QString& subject,
               const QString& code) {
                return commports::shared().dispatchScan(device, type, subject, code);
            },
            [tell](const QString& member, const QString& classTime, int day, int month, int year) {
                std::function<void()> readAccounts;
                // The member's rating in the class's art is stored with the attendance: one
                // wait for the disk.
                const bool recorded = Attendance::recordAttendance(
                    member, classTime, day, month, year, true, &readAccounts,
                    CheckIn::artOfClassTime(DBCalls::gConn(), classTime));
                if (readAccounts)
                    tell([member, readAccounts] {
                        AfterSave::refresh(
                            lcDevices(),
                            scanSaved(member, QStringLiteral("the accounts it charged")),
                            readAccounts);
                    });
                return recorded;
            },
            [](const QString& member, const QString&) {
                // The open lists hear of the member three seconds after the last change.
                Members::studentUpdater().add(member, false, false, QString());
            },
            [tell](const Scan& scan, const QString& why) {
                tell([scan, why] {
                    const AfterSave::Told told =
                        scanSaved(scan.subject, QStringLiteral("the open windows told of it"));
                    Dialogs::inform(told.title, AfterSave::text(told, why), Dialogs::Icon::Warning);
                });
            }};
}

void fillDragIcons(cVBALImageList& list)
{
    list.setIconSizeX(32);
    list.setIconSizeY(32);
    list.setColourDepth(cVBALImageList::SystemColourDepth());
    list.Create();
    for (const char* key : DragPointers)
        list.AddFromHandle(IconTheme::pixmap(QLatin1String(key), 32).toImage(),
                           cVBALImageList::Icon, QLatin1String(key));
}

} // namespace

frmback::frmback(QWidget* parent) : QWidget(parent), m_listener(mMain::instanceListener())
{
    WindowKinds::mark(this, BackgroundKind);
    setWindowFlag(Qt::Tool);
    appIcon::setWindowIcon(this, QStringLiteral("fist"), true);
    m_endapp.setObjectName(QStringLiteral("endapp"));
    m_endapp.setInterval(1000);
    m_endapp.setSingleShot(true);
    connect(&m_dayAlarm, &WallClockAlarm::rang, this, &frmback::endapp_Timer);
    m_timertips.setObjectName(QStringLiteral("timertips"));
    m_timertips.setInterval(20);
    m_timerhide.setObjectName(QStringLiteral("timerhide"));
    m_timerhide.setInterval(2);
    connect(&m_endapp, &QTimer::timeout, this, &frmback::endapp_Timer);
    connect(&m_timertips, &QTimer::timeout, this, &frmback::timertips_Timer);
    connect(&m_timerhide, &QTimer::timeout, this, &frmback::timerhide_Timer);
    m_timerreconnect.setObjectName(QStringLiteral("timerreconnect"));
    m_timerreconnect.setInterval(ReconnectMs);
    m_tmrReports.setObjectName(QStringLiteral("tmrReports"));
    m_tmrReports.setInterval(ReportsFirstMs);
    m_tmrCheckUpdate.setObjectName(QStringLiteral("tmrCheckUpdate"));
    m_tmrCheckUpdate.setInterval(CheckUpdateFirstMs);
    connect(&m_timerreconnect, &QTimer::timeout, this, &frmback::timerreconnect_Timer);
    connect(&m_tmrReports, &QTimer::timeout, this, &frmback::tmrReports_Timer);
    connect(&m_tmrCheckUpdate, &QTimer::timeout, this, &frmback::tmrCheckUpdate_Timer);
    // The program listens from its first window on; otherwise from now on a second copy finds
    // this one.
    if (!m_listener) {
        m_listener = new mMain::CopyDataListener(this);
        connect(m_listener, &mMain::CopyDataListener::commandLineReceived, this,
                EventGuard::guarded(this, &frmback::onCommandLine));
        m_listener->hookcopydata();
    }
    IconTheme::fillStandardIcons(ilstd, 16);
    menus::loadMenuIcons(menus::gIcons(), ilstd, menus::gIconCount());
    fillDragIcons(dragicons);
    loadArtIcons();
    QPointer<frmback> self(this);
    DataLinks::setIconSource(
        [self](const QString& key) { return self ? self->geticon16(key) : QIcon(); });
    cTessory::setScanReceiver([self](const Scan& scan) {
        if (self)
            self->handlescan(scan);
    });
    cTessory::shared().setup();
    cTessory::setLinkDownListener([self] {
        if (self)
            self->startReconnect();
    });
    DatabaseFileWatch::setChangeListener([self](DatabaseFileWatch::Change change) {
        if (!self)
            return;
        self->storedScansMayHaveChanged();
        // A new session's days: the tick looks at them.
        if (change == DatabaseFileWatch::Change::Opened && self->m_timersStarted)
            self->tickSoon();
    });
    m_timerreconnect.start();
    hide();
}

frmback::~frmback()
{
    DataLinks::setIconSource({});
    cTessory::setScanReceiver({});
    cTessory::setLinkDownListener({});
    DatabaseFileWatch::setChangeListener({});
    if (m_timersStarted)
        Routines::setMainWindowGoneListener({});
}

void frmback::handlescan(const Scan& scan)
{
    // Stored at once: a scan server counts a scan it sent as delivered. It arrives on the event
    // loop's own turn, never inside another handler's save.
    const CheckIn::Result result = CheckIn::handlescan(DBCalls::gConn(), scan, checkInActions());
    if (result.outcome == CheckIn::Result::Refused)
        qCWarning(lcDevices).noquote() << QStringLiteral("A scan of device %1 was refused: %2.")
                                              .arg(CheckIn::shown(scan.device), result.reason);
}

void frmback::loadArtIcons()
{
    ArtIcons::create(articons);
    if (!DBCalls::gConn().isOpen())
        return;
    if (!EventGuard::runLogged(lcDevices(), QStringLiteral("loading the art and belt icons"),
                               [this] { ArtIcons::fill(articons, DBCalls::gConn()); }))
        ArtIcons::create(articons);
}

int frmback::findicon(const QString& key) const
{
    return ArtIcons::findicon(articons, key);
}

int frmback::addicon(const QString& key, const QString& iconFile)
{
    return ArtIcons::addicon(articons, key, iconFile);
}

int frmback::SetIcon(const QString& key, const QString& iconFile)
{
    return ArtIcons::SetIcon(articons, key, iconFile);
}

int frmback::updateicon(const QString& key, const QImage& bitmap)
{
    return ArtIcons::updateicon(articons, key, bitmap);
}

QPixmap frmback::getbitmap16(const QString& key) const
{
    return ArtIcons::getbitmap16(articons, key);
}

QIcon frmback::geticon16(const QString& key) const
{
    return ArtIcons::geticon16(articons, key);
}

void frmback::setReportsJob(std::function<void()> job)
{
    m_reportsJob = std::move(job);
    if (m_reportsJob && !m_tmrReports.isActive())
        m_tmrReports.start();
}

bool frmback::isListening() const
{
    return m_listener->isListening();
}

QString frmback::localHostName() const
{
    return QHostInfo::localHostName();
}

void frmback::checkupdates(bool flag)
{
    m_checkUpdates = flag;
}

void frmback::autocheckupdates()
{
    if (DBCalls::settings().gCheckUpdates)
        checkupdates(true);
}

QString frmback::makesqlparam(const QString&, const QString&) const
{
    return QStringLiteral("(True)");
}

void frmback::rebuildAttendMatrix()
{
    AttendPrintMonth::rebuild(DBCalls::gConn(), Clock::today());
}

void frmback::startTimers()
{
    m_timersStarted = true;
    m_closingCheckOwed = true;
    Routines::setMainWindowGoneListener([this] { mainWindowMayHaveGone(); });
    m_endapp.start();
    m_timertips.start();
}

void frmback::mainWindowMayHaveGone()
{
    // Looked at a second on, as a window that goes may be followed by one that comes.
    m_closingCheckOwed = true;
    tickSoon();
}

void frmback::tickSoon()
{
    if (m_endapp.isActive())
        return;
    m_dayAlarm.stop();
    m_endapp.start();
}

void frmback::endapp_Timer()
{
    bool looked = false;
    EventGuard::run([&looked] { looked = Routines::endifnowindows(); });
    m_closingCheckOwed = !looked;
    // The check may have just ended the program: the day's jobs need the database it closed.
    if (DBCalls::gConn().isOpen())
        dayChangeJobs.tick();
    armDayTick();
}

void frmback::armDayTick()
{
    m_endapp.stop();
    m_dayAlarm.stop();
    if (!m_timersStarted)
        return;
    bool soon = m_closingCheckOwed;
    QDateTime due;
    // Without a session there is no day to look at: its opening is heard of.
    if (DBCalls::gConn().isOpen()) {
        const QDateTime now = Clock::now();
        due = dayChangeJobs.nextTickDue();
        soon = soon || due <= now;
        // The program's clock in tests may stand elsewhere than the system's.
        due = QDateTime::currentDateTime().addMSecs(
            qMin(now.msecsTo(due), qint64(DayAlarmLongestMs)));
    }
    if (soon)
        m_endapp.start();
    else if (due.isValid())
        m_dayAlarm.setAt(due);
}

void frmback::storedScansMayHaveChanged()
{
    m_storedScansWanted = true;
    // Read in the same wake-up as the word of the change.
    startReconnect(0);
}

void frmback::startReconnect(int delayMs)
{
    if (!m_timerreconnect.isActive())
        m_timerreconnect.start(delayMs);
}

bool frmback::reconnectHasWork() const
{
    return !m_storedScansLeft.isEmpty() || m_storedScansWanted ||
           cTessory::shared().watchdogHasWork();
}

void frmback::timerreconnect_Timer()
{
    // Between sessions there is nothing to replay and no link to keep (the next session's
    // opening starts the ticks again).
    if (!DBCalls::gConn().isOpen()) {
        m_storedScansLeft.clear();
        m_timerreconnect.stop();
        return;
    }
    // A scan saved but not read again is told in a message box, whose loop runs this timer too:
    // the scans of that tick are not gone through a second time meanwhile, and the next comes
    // after the box rather than spinning under it.
    if (m_reconnecting) {
        m_timerreconnect.setInterval(ReconnectMs);
        return;
    }
    const QScopedValueRollback reconnecting(m_reconnecting, true);
    if (!Db::inTransaction())
        replayNextStoredScan();
    cTessory::shared().watchdog();
    // One stored scan a turn: the desk's input is served between them.
    if (!m_storedScansLeft.isEmpty())
        m_timerreconnect.start(0);
    else if (!reconnectHasWork())
        m_timerreconnect.stop();
    else if (m_timerreconnect.interval() != ReconnectMs)
        m_timerreconnect.start(ReconnectMs);
}

void frmback::replayNextStoredScan()
{
    if (m_storedScansLeft.isEmpty()) {
        if (!m_storedScansWanted)
            return;
        // Read again only when told the file changed, or while a row stays for the next try.
        m_storedScansWanted =
            !EventGuard::runLogged(lcDevices(), QStringLiteral("the stored scans"), [this] {
                m_storedScansLeft = CheckIn::storedScans(DBCalls::gConn());
            });
        if (m_storedScansLeft.isEmpty())
            return;
    }
    const qint64 row = m_storedScansLeft.takeFirst();
    CheckIn::Replayed done = CheckIn::Replayed::Stays;
    EventGuard::runLogged(lcDevices(), QStringLiteral("the stored scans"), [&] {
        std::vector<std::function<void()>> told;
        done = CheckIn::replayOne(
            DBCalls::gConn(), row,
            [&told](const Scan& scan) {
                told.clear();
                return CheckIn::handlescan(DBCalls::gConn(), scan, checkInActions(&told));
            },
            [&told] {
                for (const std::function<void()>& tell : std::exchange(told, {}))
                    tell();
            });
    });
    if (done == CheckIn::Replayed::Stays)
        m_storedScansWanted = true;
}

void frmback::tmrReports_Timer()
{
    // Stopped while the reports run, so that a report that takes long (or waits in a dialog)
    // never meets the next tick; started again whatever happened. While a transaction is open
    // the tick waits for the next.
    m_tmrReports.stop();
    if (m_reportsJob && !Db::inTransaction())
        EventGuard::runLogged(lcDevices(), QStringLiteral("the scheduled class reports"),
                              m_reportsJob);
    m_tmrReports.setInterval(ReportsMs);
    if (m_reportsJob)
        m_tmrReports.start();
}

void frmback::tmrCheckUpdate_Timer()
{
    if (updateCheck)
        EventGuard::runLogged(lcDevices(), QStringLiteral("the update check"), updateCheck);
    m_tmrCheckUpdate.setInterval(CheckUpdateMs);
}

void frmback::timertips_Timer()
{
    m_timertips.stop();
    // Once the program is ending (SIGTERM, the session's end) nobody is there to read a tip, and
    // a window opened then would hold the closing that waits for the open loops to end.
    if (Routines::closing() || Routines::unattended())
        return;
    // Never over a question still open (leaving the program, say): its Return would go to the
    // tip. Nor inside a command still running: a modal tip there would hold the command until
    // it is closed. It comes after.
    if (QApplication::activeModalWidget() || EventGuard::handling()) {
        m_timertips.start(TipWaitMs);
        return;
    }
    // Nor between the slices of the lists the start is still filling: the tip's making would add
    // its wait to a slice's. It comes once the last slice is in.
    if (ListCode::anySlicesRunning()) {
        ListCode::afterSlices([back = QPointer<frmback>(this)] {
            if (back)
                back->m_timertips.start(TipWaitMs);
        });
        return;
    }
    if (launchTips && Routines::gMainWindow())
        EventGuard::run([this] { launchTips(Routines::gMainWindow()); });
}

void frmback::timerhide_Timer()
{
    hide();
    m_timerhide.stop();
}

void frmback::onCommandLine(const QString& commandLine)
{
    mMain::handlecommandline(commandLine);
}

void frmback::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Never shown: whoever switches to it gets the first real window instead.
        hide();
        m_timerhide.start();
        EventGuard::run([] { mMain::handlecommandline(QString()); });
    }
}

void frmback::closeEvent(QCloseEvent* event)
{
    m_endapp.stop();
    m_dayAlarm.stop();
    m_timertips.stop();
    m_timerreconnect.stop();
    m_tmrReports.stop();
    m_tmrCheckUpdate.stop();
    // The day's run and its window are this window's: they end with it, before the closing road
    // closes the school's file.
    dayChangeJobs.stop();
    event->accept();
}
