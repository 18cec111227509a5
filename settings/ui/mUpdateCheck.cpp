/*
 * Runs the update check as a chain of event steps that share one State and one Attachment.
 * autocheckupdate decides whether a check is due, checknow asks whether the site can be reached,
 * destinationchecked starts the download, and downloadcomplete or downloadfailed ends it.
 * gChecking is set from checknow until one of the steps ends the check, and it keeps a second
 * check from starting. attach must have supplied the control before checknow can do anything.
 */
#include "settings/ui/mUpdateCheck.h"

#include "controls/wiremind/Wiremind.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "core/ProgramAssociation.h"
#include "core/ui/frmProgress.h"
#include "platform/base/Clock.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace mUpdateCheck {
namespace {

const QLoggingCategory& lcUpdates()
{
    static const QLoggingCategory category("talvora.updates");
    return category;
}

const QString kDefaultSite = QStringLiteral("https://www.corvessa.com/talvora");
const QByteArray kVersionKey = QByteArrayLiteral("KVVersion=");

struct Attachment
{
    QPointer<QTimer> timer;
    QPointer<Wiremind> net;
    std::unique_ptr<QObject> connections;
};

// Built at the first call and shared by the functions here. The QPointers turn null by themselves
// when the timer or the control is destroyed, so callers test them before use.
Attachment& attached()
{
    static Attachment a;
    return a;
}

// The window may already be gone, in which case the QPointer is null and there is nothing to
// delete.
void closeProgress()
{
    if (state().gProgress)
        delete state().gProgress.data();
    state().gProgress = nullptr;
}

} // namespace

State& state()
{
    static State s;
    return s;
}

// Can be called again: the earlier connections are dropped before new ones are made, so an event
// never runs a step twice. A null timer drops the control too, and without a control nothing is
// connected.
void attach(QTimer* timer, Wiremind* net)
{
    Attachment& a = attached();
    a.connections.reset();
    a.timer = timer;
    a.net = timer ? net : nullptr;
    if (!a.net)
        return;
    // This object is the context of each connection below, so destroying it disconnects them all
    // without touching the control's other listeners.
    a.connections = std::make_unique<QObject>();
    QObject* context = a.connections.get();
    // Wraps a step so that an exception is logged here and does not travel into Qt's signal
    // delivery, which does not support exceptions thrown from slots.
    const auto guarded = [](const char* what, void (*step)()) {
        return [what, step] {
            try {
                step();
            } catch (const std::exception& e) {
                qCWarning(lcUpdates()) << what << "failed:" << e.what();
            }
        };
    };
    QObject::connect(net, &Wiremind::DownloadComplete, context,
                     guarded("finishing the update check", &downloadcomplete));
    QObject::connect(net, &Wiremind::DownloadFailed, context,
                     guarded("ending the update check", &downloadfailed));
    QObject::connect(net, &Wiremind::Disconnected, context, &clearchecking);
    QObject::connect(net, &Wiremind::ConnectedEvent, context,
                     guarded("the update check", &autocheckupdate));
    QObject::connect(net, &Wiremind::DestinationChecked, context, [](bool reachable) {
        try {
            destinationchecked(reachable);
        } catch (const std::exception& e) {
            qCWarning(lcUpdates()) << "starting the update check's download failed:" << e.what();
            // With the flag left set, every later checknow would return at once.
            clearchecking();
        }
    });
}

// Trailing slashes are cut so that callers can append a path starting with one: "app//" becomes
// "app", and the page "app/LatestVersion.html".
QString site()
{
    QString address = DBCalls::getsysvar(QStringLiteral("Update Site"), kDefaultSite).trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString versionPage()
{
    return site() + QStringLiteral("/LatestVersion.html");
}

QString pageFile()
{
    return HomeFolder::filePath(QStringLiteral("LatestVersion.html"));
}

void clearchecking()
{
    state().gChecking = false;
}

// Forgetting the last check makes the next autocheckupdate treat one as due, provided the stored
// option is on. Stopping and restarting the timer gives a full first interval of 200 ms.
void enableupdatecheck()
{
    state().gLastCheck = {};
    if (QTimer* timer = attached().timer) {
        timer->stop();
        timer->setInterval(FirstTickMs);
        timer->start();
    }
}

void disableupdatecheck()
{
    state().gLastCheck = {};
    if (QTimer* timer = attached().timer) {
        timer->stop();
        timer->setInterval(FirstTickMs);
    }
}

// The stored option is read afresh each time and written back to the settings through the
// reference. "1" and "1.0" switch it on; other numbers and text that is no number switch it off.
// Without a valid last check, days is taken as 2, so the check runs.
void autocheckupdate()
{
    bool& on = DBCalls::settings().gCheckUpdates;
    bool ok = false;
    const double stored = DBCalls::getsysvar(QStringLiteral("Check for Updates"),
                                             on ? QStringLiteral("1") : QStringLiteral("0"))
                              .trimmed()
                              .toDouble(&ok);
    on = ok && stored == 1;
    const QDateTime last = state().gLastCheck;
    // Calendar days, whatever the time of day: a check late on Monday runs again on Wednesday.
    const qint64 days = last.isValid() ? last.date().daysTo(Clock::today()) : 2;
    if (on && days > 1)
        checknow();
}

void checknow()
{
    State& s = state();
    Wiremind* net = attached().net;
    // A tick arriving while a check waits must neither start a second one nor end this one.
    if (s.gChecking || !net)
        return;
    s.gChecking = true;
    const QString page = versionPage();
    const QUrl url(page);
    // An empty or mistyped site yields no http or https scheme, so the check ends here before
    // anything is sent.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        qCWarning(lcUpdates()) << "the update site is not a web address:" << page;
        s.gChecking = false;
        return;
    }
    net->setProbeUrl(url);
    if (!net->Connected()) {
        // gLastCheck is left alone, so the check is still due when the control's ConnectedEvent
        // runs autocheckupdate again.
        s.gChecking = false;
        return;
    }
    // Nothing here waits for the site: the answers come as the control's events.
    net->startReachabilityCheck(page);
}

void destinationchecked(bool reachable)
{
    State& s = state();
    Wiremind* net = attached().net;
    // An answer is taken only while a check is waiting for one: it is ignored after clearchecking,
    // and also once a progress window shows that the download has begun.
    if (!s.gChecking || s.gProgress || !net)
        return;
    if (!reachable) {
        s.gChecking = false;
        return;
    }
    const QString page = versionPage();
    auto* progress = new frmProgress;
    s.gProgress = progress;
    progress->setWindowTitle(QStringLiteral("Checking for Updates"));
    progress->pb()->setRange(0, 1);
    progress->nextstep(0, QStringLiteral("Connecting..."));
    progress->show();
    try {
        // A cached copy could name an old version. Failing to remove it is only logged, and the
        // download goes ahead.
        net->RemoveFromCache(page);
    } catch (const std::exception& e) {
        qCWarning(lcUpdates()) << "removing the version page from the cache failed:" << e.what();
    }
    net->startDownload(page, pageFile(), PageLimit);
}

// The progress window stays open while checkversion asks its question, and the time of the check
// is taken after the answer.
void downloadcomplete()
{
    State& s = state();
    if (s.gProgress)
        s.gProgress->nextstep(1, QStringLiteral("Checking"));
    checkversion(pageFile());
    closeProgress();
    s.gLastCheck = Clock::now();
    s.gChecking = false;
}

// gLastCheck is not set, so a failed check does not count as done and the next autocheckupdate may
// try again.
void downloadfailed()
{
    qCInfo(lcUpdates()) << "the version page could not be downloaded from" << versionPage()
                        << "(no answer in time, an error, or larger than" << PageLimit << "bytes)";
    closeProgress();
    state().gChecking = false;
}

QVersionNumber thisVersion()
{
    return QVersionNumber(3, 3);
}

// Reads at most PageLimit bytes and lets a later valid line replace an earlier one.
// "KVVersion=3.10" gives 3.10, and "KVVersion=4" gives 4.0 because the missing part reads as 0.
// The pattern is not tied to the end of the line, so "3.4 beta" counts as 3.4.
QVersionNumber readversion(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most four digits before the point and six after it: anything longer is no version.
    static const QRegularExpression versionForm(QStringLiteral("^ *(\\d+)(?:\\.(\\d+))?"));
    QVersionNumber version;
    const QByteArray page = file.read(PageLimit);
    for (const QByteArray& line : page.split('\n')) {
        const qsizetype at = line.indexOf(kVersionKey);
        if (at < 0)
            continue;
        const QString rest = QString::fromLatin1(line.mid(at + kVersionKey.size())).trimmed();
        const QRegularExpressionMatch match = versionForm.match(rest);
        // The length limits also keep both numbers well inside the range of int, so toInt cannot
        // overflow.
        if (!match.hasMatch() || match.capturedLength(1) > 4 || match.capturedLength(2) > 6) {
            qCWarning(lcUpdates()).noquote()
                << "the version page names no version, ignored:" << rest.left(40);
            continue;
        }
        version = QVersionNumber(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return version;
}

// An empty version sorts below any other, so an unreadable file or a page without a version ends
// here quietly. Against 3.3, a page naming 3.3 offers nothing, while 3.10 is offered because 10 is
// above 3.
void checkversion(const QString& fileName)
{
    const QVersionNumber version = readversion(fileName);
    if (!(version > thisVersion()))
        return;
    const QString shown =
        QString::number(version.majorVersion()) + u'.' + QString::number(version.minorVersion());
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Talvora v") + shown + QStringLiteral(" now available!"),
         QStringLiteral("Version ") + shown +
             QStringLiteral(" of Talvora is now available for download! Would you like to visit "
                            "the Talvora web site now to learn more about this new version?"),
         Dialogs::Icon::Information, Dialogs::Yes | Dialogs::No});
    if (answer == Dialogs::Yes)
        GetProgramAssociation::openurl(site() + QStringLiteral("/downloads"));
}

} // namespace mUpdateCheck
