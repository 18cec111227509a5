#include "devices/TcpLinkSocket.h"

TcpLinkSocket::TcpLinkSocket(QObject* parent) : LinkSocket(parent)
{
    m_connectWait.setSingleShot(true);
    m_connectWait.setInterval(ConnectWaitMs);
    connect(&m_connectWait, &QTimer::timeout, this, [this] {
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            return;
        m_socket.abort();
        emit failed(TimedOut, QStringLiteral("no connection within 20 seconds"));
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectWait.stop();
        emit connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket.readAll();
        // Handed on after this slot returns: a socket tells of no more data while its own
        // signal is being handled, and a scan may open a dialog that waits for the next reads.
        // What was read before the connection closed is not handed on.
        if (!bytes.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, bytes, connection = m_connection] {
                    if (connection == m_connection)
                        emit dataArrived(bytes);
                },
                Qt::QueuedConnection);
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpLinkSocket::onError);
}

LinkSocket::State TcpLinkSocket::state() const
{
    switch (m_socket.state()) {
    case QAbstractSocket::HostLookupState:
        return Pending;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        return Connected;
    default:
        return Closed;
    }
}

void TcpLinkSocket::connectTo(const QString& host, quint16 port)
{
    ++m_connection;
    m_socket.abort();
    m_connectWait.start();
    m_socket.connectToHost(host, port);
}

void TcpLinkSocket::close()
{
    ++m_connection;
    m_connectWait.stop();
    m_socket.abort();
}

bool TcpLinkSocket::send(const QByteArray& bytes)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket.write(bytes) == bytes.size();
}

void TcpLinkSocket::onError(QAbstractSocket::SocketError error)
{
    m_connectWait.stop();
    const int number = error == QAbstractSocket::SocketTimeoutError ? TimedOut : int(error);
    emit failed(number, m_socket.errorString());
}
