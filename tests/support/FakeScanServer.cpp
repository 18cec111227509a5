/*
 * Plays a scan server towards the program under test, over sockets and through the database file.
 * Each accepted socket gets an entry in m_connections that is never removed, so its index keeps
 * naming it after it closes. Incoming bytes gather in that entry until a CR completes a line,
 * which is recorded and then answered. All of it runs on the event loop, so a test must let events
 * run before it looks for results.
 */
#include "tests/support/FakeScanServer.h"

#include "platform/db/Connection.h"

#include <QHostAddress>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The server writes through a connection of its own, as another program would.
void writeAs(const QString& databaseFile, const QString& sql, const QVariantList& values)
{
    // An exception must not escape into the event loop, from which a delayed write is run, so it
    // becomes a test failure here.
    try {
        Db::Connection own;
        own.open(databaseFile, false);
        own.execNative(sql, values);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the fake scan server could not write: " << e.what();
    }
}

} // namespace

FakeScanServer::FakeScanServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeScanServer::onNewConnection);
}

FakeScanServer::~FakeScanServer()
{
    closeConnections();
}

bool FakeScanServer::listen(quint16 port)
{
    // Without a port it asks for the last one held: 0 at first, meaning any free port, and later
    // the same number again, so a client finds the server where it was.
    if (!m_server.listen(QHostAddress::LocalHost, port ? port : m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

int FakeScanServer::openConnectionCount() const
{
    int open = 0;
    for (const Connection& c : m_connections) {
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

QStringList FakeScanServer::lines(int connection) const
{
    // value() gives an empty list for a connection that has not come yet.
    return m_connections.value(connection).lines;
}

bool FakeScanServer::waitForLine(const QString& line, int timeoutMs, int from)
{
    // The wait runs events, without which onReadyRead() would not be called. Passing the size of
    // allLines() taken before an action skips earlier, equal lines.
    return QTest::qWaitFor([&] { return m_allLines.indexOf(line, from) >= 0; }, timeoutMs);
}

bool FakeScanServer::waitForConnections(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return connectionCount() >= count; }, timeoutMs);
}

void FakeScanServer::sendLive(const QString& device, const QString& target, const QString& type,
                              const QString& subject, const QString& code)
{
    // One arg() call fills all the places in a single pass, so a "%2" inside a value is left
    // alone.
    sendRaw(
        QStringLiteral("1|%1|%2|%3|%4|%5\r").arg(device, target, type, subject, code).toLatin1());
}

void FakeScanServer::sendTimed(const QString& time, const QString& device, const QString& target,
                               const QString& type, const QString& subject, const QString& code)
{
    sendRaw(QStringLiteral("2|%1|%2|%3|%4|%5|%6\r")
                .arg(time, device, target, type, subject, code)
                .toLatin1());
}

void FakeScanServer::sendRaw(const QByteArray& bytes)
{
    for (Connection& c : m_connections) {
        if (c.socket && c.socket->state() == QAbstractSocket::ConnectedState) {
            c.socket->write(bytes);
            // Hands the bytes to the system now, not at the next turn of the event loop. No CR is
            // added, so a test can send a line in pieces.
            c.socket->flush();
        }
    }
}

void FakeScanServer::closeConnections()
{
    for (Connection& c : m_connections) {
        if (c.socket) {
            // abort() drops the connection at once, unsent bytes included. The socket is deleted
            // later because one of its own signals may still be running; the QPointer then turns
            // null.
            c.socket->abort();
            c.socket->deleteLater();
        }
    }
}

void FakeScanServer::refuse()
{
    // Stops listening first, so that a client that reconnects at once is not let in again.
    m_server.close();
    closeConnections();
}

void FakeScanServer::onNewConnection()
{
    // One signal can stand for several waiting connections. The lambda keeps the index, not a
    // reference, because append() may move the entries.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        const int index = int(m_connections.size());
        m_connections.append({socket, {}, {}});
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
    }
}

void FakeScanServer::onReadyRead(int index)
{
    Connection& c = m_connections[index];
    if (!c.socket)
        return;
    c.carry += c.socket->readAll();
    int end;
    // "enumFin" followed by "gers\rx" gives the line "enumFingers" and keeps "x" for later. An LF
    // after the CR stays at the head of the next line.
    while ((end = c.carry.indexOf('\r')) >= 0) {
        const QString line = QString::fromLatin1(c.carry.left(end));
        c.carry.remove(0, end + 1);
        c.lines << line;
        m_allLines << line;
        answer(index, line);
    }
}

void FakeScanServer::answer(int index, const QString& line)
{
    if (m_silent || line != QLatin1String("enumFingers"))
        return;
    // With readers A and B the reply is "count|2", "device|A" and "device|B", each ended by CR, in
    // one write.
    QByteArray reply = "count|" + QByteArray::number(m_devices.size()) + '\r';
    for (const QString& name : m_devices)
        reply += "device|" + name.toLatin1() + '\r';
    m_connections[index].socket->write(reply);
}

void FakeScanServer::storeScanLater(const QString& databaseFile, double stamp,
                                    const QString& device, const QString& target,
                                    const QString& type, const QString& subject,
                                    const QString& code, int delayMs)
{
    // The values are captured by copy, as the caller's are gone when the timer fires. With this
    // object as context, the write is dropped if the server is destroyed first.
    QTimer::singleShot(delayMs, this, [=] {
        writeAs(databaseFile,
                QStringLiteral("INSERT INTO scanned (k, target, theType, s, HASH, stamp) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {device, target, type, subject, code, stamp});
    });
}

void FakeScanServer::storeFinger(const QString& databaseFile, const QString& fingerId)
{
    // The id must be decimal text; toLongLong() turns anything else into 0.
    writeAs(databaseFile, QStringLiteral("INSERT INTO [other id] (id, description) VALUES (?, ?)"),
            {fingerId.toLongLong(), QStringLiteral("finger")});
}
