/*
 * Reports the state of the internet connection, downloads web addresses to files and manages a
 * disk cache that its one network manager shares. The state getters each take a fresh State from
 * the installed source and return one field of it. Downloads come in a waiting form, which runs a
 * local event loop, and a started form, which ends in finishDownload; both write through a
 * QSaveFile, so the destination changes only at the commit. Reachability is tried with a bare
 * socket, apart from the manager and its cache. Timeouts, probe address and state source are read
 * when a call is made, so set them before it.
 */
#include "controls/wiremind/Wiremind.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

// The gate before any file or socket is opened. A relative address such as page.html has neither
// scheme nor host and is refused, and so is a file address.
bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Waits, taking no user input, until `done` is signalled or the time is up; false at the time.
template <class Sender, class Signal>
bool waitFor(const Sender* sender, Signal done, int timeoutMs,
             const std::function<bool()>& alreadyDone)
{
    // A signal given before the connection below would be missed, and the loop would then run for
    // the whole timeout.
    if (alreadyDone())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The loop is the receiver, so this connection ends with it when the function returns.
    QObject::connect(sender, done, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Timers and sockets are still served, so other slots of the program can run during the wait;
    // user input stays queued until afterwards.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !timedOut;
}

bool loadNetworkBackend()
{
    // Once per process: a backend that does not load leaves the interfaces to decide.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    // True also promises that instance() is not null, which systemState relies on when it uses the
    // pointer.
    return loaded && QNetworkInformation::instance();
}

} // namespace

Wiremind::Wiremind(QWidget* parent)
    : QWidget(parent), m_net(new QNetworkAccessManager(this)), m_cache(new QNetworkDiskCache(this)),
      m_source(&Wiremind::systemState)
{
    setObjectName(QStringLiteral("net"));
    // A twip is 1/1440 inch: at 96 dots per inch, 500 * 96 / 1440 gives 33 pixels, the fraction
    // dropped.
    const int side = SizeTwips * logicalDpiX() / 1440;
    setFixedSize(side, side);
    m_cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               QStringLiteral("/net"));
    // The manager takes ownership of the cache here; m_cache stays usable because both last as
    // long as the control.
    m_net->setCache(m_cache);
}

Wiremind::~Wiremind() = default;

void Wiremind::setCacheDirectory(const QString& folder)
{
    m_cache->setCacheDirectory(folder);
}

QString Wiremind::cacheDirectory() const
{
    return m_cache->cacheDirectory();
}

void Wiremind::setStateSource(StateSource source)
{
    // Calling an empty std::function throws, so an empty source brings the system's back and
    // m_source can be called at any time.
    m_source = source ? std::move(source) : StateSource(&Wiremind::systemState);
}

// --- Connection state ---------------------------------------------------------------------------

Wiremind::State Wiremind::systemState(const QUrl& probe)
{
    State s;
    bool lanUp = false;
    bool otherUp = false;
    // An interface counts only when it is up, running, not loopback and has an address. The type
    // then sorts it: Ethernet and Wifi are the LAN, and whatever else remains goes to otherUp.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack) || nic.addressEntries().isEmpty())
            continue;
        const auto type = nic.type();
        if (type == QNetworkInterface::Ethernet || type == QNetworkInterface::Wifi)
            lanUp = true;
        else
            otherUp = true;
    }
    s.configured = lanUp || otherUp;
    s.connected = s.configured;
    s.lan = lanUp;
    // The LAN wins: with Ethernet and a dial-up link both up, lan is true and modem false.
    s.modem = !lanUp && otherUp;

    if (loadNetworkBackend()) {
        const QNetworkInformation* info = QNetworkInformation::instance();
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        // An unknown reachability leaves the answer drawn from the interfaces untouched.
        if (info->reachability() != R::Unknown) {
            // Reaching no further than the local network still counts as connected; only
            // Disconnected does not.
            s.connected = info->reachability() != R::Disconnected;
            // Configured can outlast connected: with an interface up but Disconnected reported,
            // configured stays true while connected is false.
            s.configured = s.configured || s.connected;
            const M medium = info->transportMedium();
            // A known medium replaces both flags, so a medium such as Bluetooth leaves lan and
            // modem both false.
            if (medium != M::Unknown) {
                s.lan = medium == M::Ethernet || medium == M::WiFi;
                s.modem = medium == M::Cellular;
            }
        }
    }
    // The interfaces may have set these before the backend reported no connection, and there is no
    // route by LAN or modem without one.
    s.lan = s.lan && s.connected;
    s.modem = s.modem && s.connected;
    s.offline = !s.connected;
    // The probe starts as an empty, invalid address, so proxy stays false until setProbeUrl has
    // given one.
    if (s.connected && probe.isValid()) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(probe));
        // The list is in order of preference, so the first entry decides; a direct connection
        // listed first means no proxy.
        s.proxy = !proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy &&
                  proxies.first().type() != QNetworkProxy::DefaultProxy;
    }
    return s;
}

Wiremind::State Wiremind::state() const
{
    return m_source(m_probe);
}

bool Wiremind::Connected() const
{
    return state().connected;
}

bool Wiremind::WiremindionConfigured() const
{
    return state().configured;
}

bool Wiremind::WiremindionViaLAN() const
{
    return state().lan;
}

bool Wiremind::WiremindionViaModem() const
{
    return state().modem;
}

bool Wiremind::WiremindionOffline() const
{
    return state().offline;
}

bool Wiremind::WiremindionViaProxy() const
{
    return state().proxy;
}

bool Wiremind::IsDestinationReachable(const QString& newURL)
{
    const QUrl url(newURL);
    if (!isWebScheme(url))
        return false;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    socket.connectToHost(url.host(), quint16(url.port(https ? 443 : 80)));
    // Waits only while the attempt is under way. If it has already connected or failed, its signal
    // may have passed and the loop would sit until the timeout.
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState) {
        timer.start(m_reachTimeout);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const bool reached = socket.state() == QAbstractSocket::ConnectedState;
    // Drops the connection at once, whether it was made or is still being tried; no request is
    // sent over it.
    socket.abort();
    return reached;
}

// --- Downloads ----------------------------------------------------------------------------------

bool Wiremind::fetch(const QUrl& source, const QString& destination)
{
    if (!isWebScheme(source) || destination.isEmpty())
        return false;
    QSaveFile file(QDir::current().absoluteFilePath(destination));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QNetworkReply* reply = m_net->get(QNetworkRequest(source));
    bool written = true;
    // Moves what has arrived to the temporary file. One short write keeps written false from then
    // on, so later good writes cannot hide it.
    const auto take = [&] {
        // An aborted reply is closed, so the last take() after a timeout has nothing to read.
        if (!reply->isOpen())
            return;
        const QByteArray bytes = reply->readAll();
        written = written && file.write(bytes) == bytes.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    const bool inTime = waitFor(reply, &QNetworkReply::finished, m_downloadTimeout,
                                [reply] { return reply->isFinished(); });
    if (!inTime)
        reply->abort();
    // Takes what arrived after the last readyRead was handled, before the result is judged.
    take();
    // Without an HTTP answer the attribute is empty and toInt() gives 0, which fails the 2xx test
    // below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = inTime && written && reply->error() == QNetworkReply::NoError &&
                    status >= 200 && status < 300;
    reply->deleteLater();
    // Not committed, the temporary file goes and the destination stays as it was.
    return ok && file.commit();
}

void Wiremind::startDownload(const QString& source, const QString& destination, qint64 maxBytes)
{
    const QUrl url(source);
    auto file = std::make_unique<QSaveFile>(QDir::current().absoluteFilePath(destination));
    if (!isWebScheme(url) || destination.isEmpty() || !file->open(QIODevice::WriteOnly)) {
        // Always from the event loop, as a download that has started would.
        QTimer::singleShot(0, this, &Wiremind::DownloadFailed);
        return;
    }
    QNetworkRequest request(url);
    // The answer comes from the site even when the cache holds the address, and the second
    // attribute keeps it from being stored.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_net->get(request);
    // The network thread reads no further ahead than this: a page given up has cost no more,
    // however fast the site sends.
    reply->setReadBufferSize(ReadAheadBytes);
    // The temporary file goes with the reply when it is not committed.
    QSaveFile* page = file.release();
    // The reply now owns the file, and the timer below as well, so deleting the reply clears up
    // all three.
    page->setParent(reply);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    struct Progress
    {
        bool written = true;
        bool inTime = true;
    };
    // Shared because the handlers below outlive this function, and each holds its own copy of the
    // pointer.
    auto progress = std::make_shared<Progress>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, page, maxBytes, progress] {
        // One byte past the limit is enough to know the page is too large.
        const qint64 room = maxBytes > 0 ? maxBytes - page->pos() + 1 : reply->bytesAvailable();
        // With a limit of 1000 and 900 bytes written, room is 101. Reading all 101 makes 1001 and
        // gives the page up; fewer means that everything waiting was taken.
        const QByteArray bytes = reply->read(room);
        if (maxBytes > 0 && page->pos() + bytes.size() > maxBytes) {
            // Given up at once: nothing more is read, and the connection closes with the reply.
            progress->written = false;
            // The flag is set before the abort because abort() brings on finished, whose handler
            // reads it. Disconnecting first keeps this handler from running again.
            QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
            reply->abort();
            return;
        }
        progress->written = progress->written && page->write(bytes) == bytes.size();
    });
    connect(timer, &QTimer::timeout, reply, [reply, progress] {
        progress->inTime = false;
        reply->abort();
    });
    // With the control as receiver, nothing is reported once the control has gone.
    connect(reply, &QNetworkReply::finished, this, [this, reply, page, progress] {
        finishDownload(reply, page, progress->inTime, progress->written);
    });
    // Started once and not restarted by arriving data, so it limits the whole download, not a
    // pause in it.
    timer->start(m_downloadTimeout);
}

void Wiremind::finishDownload(QNetworkReply* reply, QSaveFile* file, bool inTime, bool written)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The commit stands last, so it runs only when every other test has passed; its own failure
    // also makes the download fail.
    const bool ok = inTime && written && reply->error() == QNetworkReply::NoError &&
                    status >= 200 && status < 300 && file->commit();
    // Deletion is put off because this runs inside the reply's own finished signal. The file and
    // timer go with it.
    reply->deleteLater();
    if (ok)
        emit DownloadComplete();
    else
        emit DownloadFailed();
}

void Wiremind::startReachabilityCheck(const QString& url)
{
    const QUrl address(url);
    if (!isWebScheme(address)) {
        QTimer::singleShot(0, this, [this] { emit DestinationChecked(false); });
        return;
    }
    const bool https = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    auto* socket = new QTcpSocket(this);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Copied into three connections, so the mark that an answer was given is kept on the socket,
    // where all copies see it.
    const auto answer = [this, socket](bool reached) {
        // Only the first of connected, error and time-up answers.
        if (socket->property("answered").toBool())
            return;
        // Marked before the abort and the signal, so whatever either sets off finds the check
        // already answered.
        socket->setProperty("answered", true);
        socket->abort();
        socket->deleteLater();
        emit DestinationChecked(reached);
    };
    connect(socket, &QTcpSocket::connected, this, [answer] { answer(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [answer] { answer(false); });
    connect(timer, &QTimer::timeout, this, [answer] { answer(false); });
    // The time covers the name lookup as well as the connection. The timer is the socket's child
    // and goes with it.
    timer->start(m_reachTimeout);
    socket->connectToHost(address.host(), quint16(address.port(https ? 443 : 80)));
}

void Wiremind::DownloadURL(const QString& DownloadSource, const QString& DownloadDestination)
{
    if (fetch(QUrl(DownloadSource), DownloadDestination))
        emit DownloadComplete();
    else
        emit DownloadFailed();
}

// --- The cache ----------------------------------------------------------------------------------

QStringList Wiremind::cachedAddresses() const
{
    QStringList addresses;
    const QString folder = m_cache->cacheDirectory();
    if (folder.isEmpty())
        return addresses;
    // QNetworkDiskCache offers no list of its addresses, so they are read back from the files in
    // its folder.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // A file that is not a cache entry gives invalid metadata and is passed over.
        const QNetworkCacheMetaData entry = m_cache->fileMetaData(files.next());
        if (entry.isValid())
            addresses << entry.url().toString();
    }
    return addresses;
}

void Wiremind::RemoveFromCache(const QString& removeURL)
{
    // The list is complete before the first removal, so deleting files does not disturb the walk
    // over the folder.
    for (const QString& address : cachedAddresses()) {
        if (address != removeURL)
            continue;
        m_cache->remove(QUrl(address));
        emit URLRemovedFromCache();
    }
}

void Wiremind::ClearCache()
{
    m_cache->clear();
    emit CacheCleared();
}

void Wiremind::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QIcon picture = QIcon::fromTheme(QStringLiteral("network-wired"));
    if (!picture.isNull()) {
        picture.paint(&painter, rect());
        return;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so without the
    // -1 they would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
