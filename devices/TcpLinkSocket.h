// A link socket over TCP. A connection still pending after 20 seconds fails as timed out.
#pragma once

#include "devices/LinkSocket.h"

#include <QTcpSocket>
#include <QTimer>

class TcpLinkSocket : public LinkSocket
{
    Q_OBJECT
public:
    static constexpr int ConnectWaitMs = 20000;

    explicit TcpLinkSocket(QObject* parent = nullptr);

    State state() const override;
    void connectTo(const QString& host, quint16 port) override;
    void close() override;
    bool send(const QByteArray& bytes) override;

private:
    void onError(QAbstractSocket::SocketError error);

    QTcpSocket m_socket;
    QTimer m_connectWait;
    // Counts the connections made and closed, so that reads of a closed one are dropped.
    quint64 m_connection = 0;
};
