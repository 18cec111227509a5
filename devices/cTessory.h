// The client of the scan servers: one link per server (host and port) of the enabled scan
// devices, each opened with "MAIN", kept alive by a watchdog, and cut into scan lines that go to
// the background window's check-in. Links are made by the first rebuild that needs them and kept
// for the session, in use or idle: the login rebuilds them, and they close when the session ends.
//
// The servers' protocol has no authentication: whatever answers at a device's host and port is
// believed. What comes from a line is only ever bound into SQL, never spliced.
#pragma once

#include "devices/LinkSocket.h"
#include "devices/ScanLine.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Db {
class Connection;
}

class cTessory : public QObject
{
    Q_OBJECT
public:
    // At most one watchdog reconnect in this long.
    static constexpr qint64 WatchdogGapMs = 8640;
    // Lines of one burst handled before the windows get a turn.
    static constexpr int SliceMs = 50;
    // A line longer than this (in characters, its CR not counted) is no scan line: the link
    // is closed, and the watchdog opens it again.
    static constexpr int LongestLine = 4096;

    using SocketFactory = std::function<std::unique_ptr<LinkSocket>()>;

    explicit cTessory(QObject* parent = nullptr);
    ~cTessory() override;

    // The program's client, made on first use and dropped with the session.
    static cTessory& shared();
    // Where recognised scan lines go (the background window's check-in), for every client.
    using ScanReceiver = std::function<void(const Scan&)>;
    static void setScanReceiver(ScanReceiver receiver);

    // Tests: sockets made from now on come from the factory.
    void setSocketFactory(SocketFactory factory);

    void setup() {}

    // Rebuilds the links from the enabled, live devices and opens what must be open; links no
    // device needs any more are closed and kept idle. Database errors reach the caller.
    void connect2Tessory(Db::Connection& conn);
    void connect2Tessory();

    // The link (0-based) serving the device, -1 when none.
    int findHost(const QString& device) const;
    // Sends the message and a CR on the device's link when it is connected; else nothing.
    void send2Tessory(const QString& device, const QString& message);
    // "finger add|id" or "finger del|id" to every connected server.
    void updateFinger(const QString& id, bool add);

    // On each reconnect tick: in-use links neither connected nor connecting are reopened, no
    // sooner than WatchdogGapMs after the last reopening; idle links are closed. A healthy link
    // is left alone, so that its server keeps the claims made on it.
    void watchdog();
    // True while the watchdog has a link to open again or to close.
    bool watchdogHasWork() const;
    // Who hears that a link failed or was closed, so that the watchdog's ticks run again; for
    // every client, an empty one for none.
    static void setLinkDownListener(std::function<void()> listener);

    int linkCount() const { return int(m_links.size()); }
    QString host(int link) const;
    quint16 port(int link) const;
    bool inUse(int link) const;
    QStringList devices(int link) const;
    LinkSocket::State state(int link) const;
    // The characters of a part line the link holds, waiting for its CR.
    qsizetype carried(int link) const;

signals:
    // A link has connected and sent "MAIN": claims of its devices are sent again now.
    void linkConnected(int link);

private:
    struct Link;
    Link& addLink(const QString& host, quint16 port);
    void open(Link& link);
    void onConnected(Link& link);
    void onData(Link& link, const QByteArray& bytes);
    void onFailed(Link& link, int number, const QString& description);
    void drain(Link& link);
    void dropOverlong(Link& link);
    int indexOf(const Link& link) const;

    std::vector<std::unique_ptr<Link>> m_links;
    SocketFactory m_factory;
    QDateTime m_lastReconnect;
};
