#include "devices/ui/frmback.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/ui/appIcon.h"
#include "menus/menusIcons.h"

#include <QCloseEvent>
#include <QEvent>

frmback::frmback(QWidget* parent) : QWidget(parent), m_listener(mMain::instanceListener())
{
    WindowKinds::mark(this, BackgroundKind);
    setWindowFlag(Qt::Tool);
    appIcon::setWindowIcon(this, QStringLiteral("fist"), true);
    m_endapp.setObjectName(QStringLiteral("endapp"));
    m_endapp.setInterval(1000);
    m_timertips.setObjectName(QStringLiteral("timertips"));
    m_timertips.setInterval(20);
    m_timerhide.setObjectName(QStringLiteral("timerhide"));
    m_timerhide.setInterval(2);
    connect(&m_endapp, &QTimer::timeout, this, &frmback::endapp_Timer);
    connect(&m_timertips, &QTimer::timeout, this, &frmback::timertips_Timer);
    connect(&m_timerhide, &QTimer::timeout, this, &frmback::timerhide_Timer);
    // The program listens from the moment it holds its lock; otherwise from now on a second
    // copy finds this one.
    if (!m_listener) {
        m_listener = new mMain::CopyDataListener(this);
        connect(m_listener, &mMain::CopyDataListener::commandLineReceived, this,
                EventGuard::guarded(this, &frmback::onCommandLine));
        m_listener->hookcopydata();
    }
    IconTheme::fillStandardIcons(ilstd, 16);
    menus::loadMenuIcons(menus::gIcons(), ilstd, menus::gIconCount());
    hide();
}

bool frmback::isListening() const
{
    return m_listener->isListening();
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

void frmback::startTimers()
{
    m_endapp.start();
    m_timertips.start();
}

void frmback::endapp_Timer()
{
    EventGuard::run([] { Routines::endifnowindows(); });
    // Tried again on the next tick.
    if (dayChangeJobs)
        EventGuard::runLogged(lcErrors(), QStringLiteral("the end-of-day jobs"), dayChangeJobs);
}

void frmback::timertips_Timer()
{
    m_timertips.stop();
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
    m_timertips.stop();
    event->accept();
}
