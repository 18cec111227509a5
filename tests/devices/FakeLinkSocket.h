// A link socket whose state a test sets and whose arrivals and failures it makes, for what a
// loopback server cannot produce on cue (a time-out, a socket left connecting, arrivals cut at
// chosen places).
#pragma once

#include "devices/LinkSocket.h"

#include <QList>

class FakeLinkSocket : public LinkSocket
{
    Q_OBJECT
public:
    State current = Closed;
    QString host;
    quint16 port = 0;
    int connects = 0;
    int closes = 0;
    QList<QByteArray> sent;

    State state() const override { return current; }
    void connectTo(const QString& h, quint16 p) override
    {
        ++connects;
        host = h;
        port = p;
        current = Connecting;
    }
    void close() override
    {
        ++closes;
        current = Closed;
    }
    bool send(const QByteArray& bytes) override
    {
        if (current != Connected)
            return false;
        sent << bytes;
        return true;
    }

    void establish()
    {
        current = Connected;
        emit connected();
    }
    void arrive(const QByteArray& bytes) { emit dataArrived(bytes); }
    void fail(int number)
    {
        current = Closed;
        emit failed(number, QStringLiteral("test failure"));
    }
};
