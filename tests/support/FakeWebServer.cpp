/*
 * Answers HTTP requests from Qt's event loop, so a test must keep that loop running for anything
 * to be served. Each new connection gets a readyRead handler leading to serve(), which gathers
 * bytes until the request head is complete, counts the path, and then sends one closed answer or
 * keeps feeding chunks. listen() must come before port() and url(), which give port 0 until then.
 */
#include "tests/support/FakeWebServer.h"

#include <QHostAddress>

FakeWebServer::FakeWebServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets << socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

FakeWebServer::~FakeWebServer()
{
    // The list holds QPointers because a socket may have been deleted by now; such an entry reads
    // as null and is skipped.
    for (const QPointer<QTcpSocket>& socket : m_sockets)
        if (socket)
            socket->abort();
}

bool FakeWebServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeWebServer::port() const
{
    return m_server.serverPort();
}

QString FakeWebServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeWebServer::serve(QTcpSocket* socket)
{
    // The whole request head has come once it ends in an empty line.
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    // Kept on the socket itself, so that a head split over several reads is joined separately for
    // each connection.
    socket->setProperty("received", received);
    // A silent server still gathers the bytes, but returns before the request is counted.
    if (!received.contains("\r\n\r\n") || m_silent)
        return;
    // "GET /a HTTP/1.1" gives "/a"; a first line without a space is counted under the empty path.
    const QList<QByteArray> words = received.left(received.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    ++m_requests[path];
    const Page page = m_pages.value(path, Page{404, QByteArrayLiteral("Not Found"), {}});
    if (page.endless) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n");
        // Chunk sizes are written in hex: a body of 26 bytes is announced as "1a". The body must
        // not be empty, since a chunk of size 0 ends a chunked answer.
        const QByteArray chunk =
            QByteArray::number(page.body.size(), 16) + "\r\n" + page.body + "\r\n";
        // A chunk more each time the last has gone, as long as the client takes them.
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
            if (socket->bytesToWrite() == 0)
                socket->write(chunk);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_hungUp; });
        socket->write(chunk);
        return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(page.status) + " Status\r\n";
    answer += "Content-Type: text/html\r\n";
    answer += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    answer += "Connection: close\r\n";
    answer += page.headers;
    answer += "\r\n";
    answer += page.body;
    socket->write(answer);
    // Closes only after the bytes just written have gone out, unlike abort(), which would drop
    // them.
    socket->disconnectFromHost();
}
