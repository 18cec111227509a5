// One scan-server connection as the links use it: connect, close, send, and its state in the
// four steps the link rules speak of. The program's links run on TcpLinkSocket; a test puts in
// a socket of its own for what a loopback server cannot produce (a time-out).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class LinkSocket : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Closed = 0,
        Pending = 3,
        Connecting = 6,
        Connected = 7
    };
    // The error a connection that timed out reports.
    static constexpr int TimedOut = 10060;

    using QObject::QObject;

    virtual State state() const = 0;
    virtual void connectTo(const QString& host, quint16 port) = 0;
    virtual void close() = 0;
    // False (and nothing sent) unless connected.
    virtual bool send(const QByteArray& bytes) = 0;

signals:
    void connected();
    void dataArrived(const QByteArray& bytes);
    // number: TimedOut for a time-out, another number for any other failure.
    void failed(int number, const QString& description);
};
