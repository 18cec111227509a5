// A web server on loopback for the tests: a real QTcpServer on 127.0.0.1 (a port of its own)
// that answers GET requests from a table of pages (status, body, extra headers), counts the
// requests of each path, and can accept connections and never answer, or send a page that
// never ends.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class FakeWebServer : public QObject
{
    Q_OBJECT
public:
    struct Page
    {
        int status = 200;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in CR LF
        // The body sent over and over in chunks for as long as the client reads.
        bool endless = false;
    };

    explicit FakeWebServer(QObject* parent = nullptr);
    ~FakeWebServer() override;

    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const;

    void setPage(const QString& path, const Page& page) { m_pages.insert(path, page); }
    // Paths not in the table get 404.
    int requests(const QString& path) const { return m_requests.value(path); }
    // Accepted connections are kept open and never answered.
    void setSilent(bool silent) { m_silent = silent; }
    // Connections the client closed while an endless page was still being sent.
    int hungUp() const { return m_hungUp; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QHash<QString, int> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_silent = false;
    int m_hungUp = 0;
};
