/*
 * Keeps one link per scan-server host and port and turns what the servers send into scans for a
 * receiver. connect2Tessory() matches the links to the enabled rows of inputdevices, opening and
 * closing sockets as needed. Arriving bytes go through onData(), which joins them into lines on
 * the link's queue, and drain(), which parses each line and calls the receiver. Apart from
 * time-outs, a link in use that is down is reopened by watchdog(), which has to be called
 * repeatedly, or by the next connect2Tessory(). The receiver and the link-down listener are shared
 * by all clients, while the links belong to one.
 */
#include "devices/cTessory.h"

#include "core/DBCalls.h"
#include "core/Session.h"
#include "devices/TcpLinkSocket.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <utility>

// Held by pointer, because signal handlers and queued drain() calls keep its address while m_links
// grows.
struct cTessory::Link
{
    QString host;
    quint16 port = 0;
    bool inUse = false;
    QStringList devices;
    // The device keys gathered while connect2Tessory() reads its rows; devices keeps the former
    // list until all rows are read.
    QStringList rebuilt;
    std::unique_ptr<LinkSocket> socket;
    // The part line received after the last CR, and the complete lines not handled yet.
    QString carry;
    std::deque<QString> lines;
};

namespace {

struct SharedLinks
{
    std::unique_ptr<cTessory> client = std::make_unique<cTessory>();
};

// A static outside the client, so a receiver set once also serves the client of a later session.
cTessory::ScanReceiver& receiver()
{
    static cTessory::ScanReceiver r;
    return r;
}

// An attempt under way counts as open, so that it is not restarted before it could connect.
bool openOrOpening(LinkSocket::State state)
{
    return state == LinkSocket::Pending || state == LinkSocket::Connecting ||
           state == LinkSocket::Connected;
}

std::function<void()>& linkDownListener()
{
    static std::function<void()> listener;
    return listener;
}

// Also called when no link may be down, as after connect2Tessory(), so a listener has to look at
// the links' states itself.
void tellLinkDown()
{
    if (const auto& listener = linkDownListener())
        listener();
}

} // namespace

cTessory::cTessory(QObject* parent)
    : QObject(parent), m_factory([] { return std::make_unique<TcpLinkSocket>(); })
{}

cTessory::~cTessory() = default;

// The client is a part of the session, so the reference must not be kept beyond the session's end.
cTessory& cTessory::shared()
{
    return *Session::current().part<SharedLinks>().client;
}

void cTessory::setScanReceiver(ScanReceiver r)
{
    receiver() = std::move(r);
}

void cTessory::setLinkDownListener(std::function<void()> listener)
{
    linkDownListener() = std::move(listener);
}

// Links that exist keep their sockets; only links added later use the new factory.
void cTessory::setSocketFactory(SocketFactory factory)
{
    m_factory = std::move(factory);
}

void cTessory::connect2Tessory()
{
    connect2Tessory(DBCalls::gConn());
}

// Every link is first marked unused, each usable row then marks its link again, and what stays
// unmarked is closed at the end.
void cTessory::connect2Tessory(Db::Connection& conn)
{
    for (auto& link : m_links) {
        link->inUse = false;
        link->rebuilt.clear();
    }
    auto rs =
        conn.openRecordset(QStringLiteral("select k, tcpserver, tcpport from inputdevices "
                                          "where enabled and deleted is null and not cashdraw"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString server = rs->textOr(QStringLiteral("tcpserver"), QString()).trimmed();
        const QString key = rs->textOr(QStringLiteral("k"), QString());
        if (server.isEmpty() || key.isEmpty() || rs->isNull(QStringLiteral("tcpport")))
            continue;
        // Host names are compared in lower case, so devices at "Scan1" and "scan1" with the same
        // port share one link.
        const QString host = server.toLower();
        const auto port = quint16(rs->longValue(QStringLiteral("tcpport")));
        Link* found = nullptr;
        for (auto& link : m_links) {
            if (link->host == host && link->port == port) {
                found = link.get();
                break;
            }
        }
        if (!found) {
            found = &addLink(host, port);
            found->inUse = true;
            found->rebuilt << key;
            open(*found);
            continue;
        }
        found->inUse = true;
        if (!found->rebuilt.contains(key))
            found->rebuilt << key;
        // A link that is already up is left alone, so reading the devices again does not interrupt
        // its scans.
        if (!openOrOpening(found->socket->state()))
            open(*found);
    }
    for (auto& link : m_links) {
        // A link that no row named gets an empty list here, so findHost() no longer finds it; it
        // stays in m_links, closed, and is reused should a device return.
        link->devices = link->rebuilt;
        if (!link->inUse && link->socket->state() != LinkSocket::Closed)
            link->socket->close();
    }
    // A link just opened may fail at once, before anyone hears of it.
    if (!m_links.empty())
        tellLinkDown();
}

cTessory::Link& cTessory::addLink(const QString& host, quint16 port)
{
    auto link = std::make_unique<Link>();
    link->host = host;
    link->port = port;
    link->socket = m_factory();
    Link* raw = link.get();
    connect(raw->socket.get(), &LinkSocket::connected, this, [this, raw] { onConnected(*raw); });
    connect(raw->socket.get(), &LinkSocket::dataArrived, this,
            [this, raw](const QByteArray& bytes) { onData(*raw, bytes); });
    connect(raw->socket.get(), &LinkSocket::failed, this,
            [this, raw](int number, const QString& text) { onFailed(*raw, number, text); });
    m_links.push_back(std::move(link));
    return *raw;
}

void cTessory::open(Link& link)
{
    // A part line of the old connection must not be glued to the new one's first line.
    link.carry.clear();
    link.socket->close();
    link.socket->connectTo(link.host, link.port);
}

int cTessory::findHost(const QString& device) const
{
    for (int i = 0; i < linkCount(); ++i) {
        if (m_links[size_t(i)]->devices.contains(device))
            return i;
    }
    return -1;
}

// A message for an unknown device, or for a link that is not connected, is dropped and not kept
// for later.
void cTessory::send2Tessory(const QString& device, const QString& message)
{
    const int i = findHost(device);
    if (i < 0)
        return;
    Link& link = *m_links[size_t(i)];
    if (link.socket->state() == LinkSocket::Connected)
        link.socket->send(ScanLine::encode(message + QLatin1Char(ScanLine::Terminator)));
}

void cTessory::updateFinger(const QString& id, bool add)
{
    const QByteArray message =
        ScanLine::encode((add ? QStringLiteral("finger add|") : QStringLiteral("finger del|")) +
                         id + QLatin1Char(ScanLine::Terminator));
    for (auto& link : m_links)
        link->socket->send(message);
}

bool cTessory::watchdogHasWork() const
{
    return std::any_of(m_links.begin(), m_links.end(), [](const auto& link) {
        const LinkSocket::State state = link->socket->state();
        // Work is a link in use that is down, or an unused one that is still open.
        return link->inUse ? !openOrOpening(state) : state != LinkSocket::Closed;
    });
}

void cTessory::watchdog()
{
    // Healthy links read no clock: the clock asks the time zone.
    if (!watchdogHasWork())
        return;
    const QDateTime now = Clock::now();
    // The gap is tested once per pass, so all links that are down reopen together, and the
    // watchdog then reopens none until more than WatchdogGapMs has passed.
    if (m_lastReconnect.isValid() && m_lastReconnect.msecsTo(now) <= WatchdogGapMs)
        return;
    for (auto& link : m_links) {
        if (!link->inUse) {
            if (link->socket->state() != LinkSocket::Closed)
                link->socket->close();
            continue;
        }
        if (!openOrOpening(link->socket->state())) {
            qCInfo(lcDevices).noquote() << QStringLiteral("Reconnecting to the scan server %1:%2.")
                                               .arg(link->host)
                                               .arg(link->port);
            open(*link);
            m_lastReconnect = now;
        }
    }
}

QString cTessory::host(int link) const
{
    return m_links.at(size_t(link))->host;
}

quint16 cTessory::port(int link) const
{
    return m_links.at(size_t(link))->port;
}

bool cTessory::inUse(int link) const
{
    return m_links.at(size_t(link))->inUse;
}

QStringList cTessory::devices(int link) const
{
    return m_links.at(size_t(link))->devices;
}

LinkSocket::State cTessory::state(int link) const
{
    return m_links.at(size_t(link))->socket->state();
}

qsizetype cTessory::carried(int link) const
{
    return m_links.at(size_t(link))->carry.size();
}

int cTessory::indexOf(const Link& link) const
{
    for (int i = 0; i < linkCount(); ++i) {
        if (m_links[size_t(i)].get() == &link)
            return i;
    }
    return -1;
}

void cTessory::onConnected(Link& link)
{
    link.carry.clear();
    // Sent anew on every connection, reconnections included.
    link.socket->send(ScanLine::encode(QStringLiteral("MAIN\r")));
    emit linkConnected(indexOf(link));
}

void cTessory::onData(Link& link, const QByteArray& bytes)
{
    // What a closed connection still delivers belongs to no line of the next one.
    if (link.socket->state() != LinkSocket::Connected)
        return;
    // Data may be split anywhere: with "1|A" carried, the bytes "||1|7|x", CR, "2|" queue the line
    // "1|A||1|7|x" and carry "2|".
    const QString data = ScanLine::decode(bytes);
    qsizetype from = 0;
    while (from < data.size()) {
        const qsizetype cr = data.indexOf(QLatin1Char(ScanLine::Terminator), from);
        const qsizetype end = cr < 0 ? data.size() : cr;
        // Tested before anything is appended, so the carry never exceeds LongestLine, even when a
        // server sends no CR at all.
        if (link.carry.size() + (end - from) > LongestLine) {
            dropOverlong(link);
            break;
        }
        if (cr < 0) {
            link.carry += QStringView(data).mid(from);
            break;
        }
        QString line = std::exchange(link.carry, QString());
        line += QStringView(data).mid(from, end - from);
        if (!line.isEmpty())
            link.lines.push_back(std::move(line));
        from = cr + 1;
    }
    drain(link);
}

// The lines before it are still handled; the rest of what the server sends until the link is
// opened again is not read.
void cTessory::dropOverlong(Link& link)
{
    qCWarning(lcDevices).noquote()
        << QStringLiteral("Scan server %1:%2 sent a line longer than %3 characters; the link is "
                          "closed and will be opened again.")
               .arg(link.host)
               .arg(link.port)
               .arg(LongestLine);
    link.carry.clear();
    link.carry.squeeze();
    link.socket->close();
    tellLinkDown();
}

// Lines are taken from the front of the link's queue one at a time. A scan whose handling
// opens a dialog lets further arrivals take the next lines meanwhile (the enrolment dialog
// needs them), still in the order received and each once. A long burst (a server sending the
// reads it kept) is handled in slices, so the windows keep answering in between.
void cTessory::drain(Link& link)
{
    // A handler that waits lets anything run, the end of the session too, which takes this
    // client and its links with it.
    const QPointer<cTessory> alive(this);
    QElapsedTimer slice;
    slice.start();
    while (!link.lines.empty()) {
        if (slice.elapsed() >= SliceMs) {
            // The queued call has this client as its context, so Qt drops it when the client is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, &link] { drain(link); }, Qt::QueuedConnection);
            return;
        }
        const QString line = link.lines.front();
        // Removed before it is handled, because the receiver may lead to a nested drain(), which
        // must start with the next line.
        link.lines.pop_front();
        const std::optional<Scan> scan = ScanLine::parse(line);
        // A line that is no scan, or any line while no receiver is set, is used up without effect.
        if (!scan || !receiver())
            continue;
        try {
            receiver()(*scan);
        } catch (const std::exception& e) {
            qCWarning(lcDevices).noquote()
                << QStringLiteral("A scan from device %1 was dropped: %2")
                       .arg(scan->device, QString::fromUtf8(e.what()));
        }
        // The loop condition would read link, which is gone with the client.
        if (!alive)
            return;
    }
}

void cTessory::onFailed(Link& link, int number, const QString& description)
{
    qCWarning(lcDevices).noquote() << QStringLiteral("Scan server %1:%2: error %3, %4")
                                          .arg(link.host)
                                          .arg(link.port)
                                          .arg(number)
                                          .arg(description);
    // A time-out has already waited, so it is retried at once, without regard to WatchdogGapMs.
    // Other errors can come back immediately, and reopening on them here could loop without pause;
    // they wait for watchdog() or connect2Tessory().
    if (number == LinkSocket::TimedOut && link.inUse)
        open(link);
    tellLinkDown();
}
