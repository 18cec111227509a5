// A scan server on loopback for the tests: a real QTcpServer on 127.0.0.1 (a port of its own)
// that records the lines each connection sends (cut on CR only), sends scan lines, fragments
// and CR LF endings, answers "enumFingers", can close its connections, refuse new ones or accept
// and stay silent, and, as the real server does, writes rows into the school's database file
// through a connection of its own after a delay.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

class FakeScanServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeScanServer(QObject* parent = nullptr);
    ~FakeScanServer() override;

    // Listens on 127.0.0.1 at the port (0: any free one); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }

    // Connections accepted so far (closed ones included), and the lines each has sent.
    int connectionCount() const { return int(m_connections.size()); }
    int openConnectionCount() const;
    QStringList lines(int connection) const;
    // Every line of every connection, in the order received.
    QStringList allLines() const { return m_allLines; }
    // Waits (running events) until some connection has sent the line, counting from line
    // `from` of allLines(); false after timeoutMs.
    bool waitForLine(const QString& line, int timeoutMs = 3000, int from = 0);
    bool waitForConnections(int count, int timeoutMs = 3000);

    // To every open connection.
    void sendLive(const QString& device, const QString& target, const QString& type,
                  const QString& subject, const QString& code);
    void sendTimed(const QString& time, const QString& device, const QString& target,
                   const QString& type, const QString& subject, const QString& code);
    void sendRaw(const QByteArray& bytes);

    // Drops every connection, as a server that restarts.
    void closeConnections();
    // Stops listening (new connections are refused) and drops the open ones; listen() again to
    // come back on the same port.
    void refuse();
    // Accepts connections but answers nothing.
    void setSilent(bool silent) { m_silent = silent; }

    // The readers "enumFingers" lists.
    void setDevices(const QStringList& names) { m_devices = names; }

    // The database side-channel: the server's own connection to the file writes a stored scan
    // once the event loop runs after delayMs, or at once an unclaimed fingerprint row ([other id]
    // with the finger id as its id, no data and no member), as another process would.
    void storeScanLater(const QString& databaseFile, double stamp, const QString& device,
                        const QString& target, const QString& type, const QString& subject,
                        const QString& code, int delayMs);
    void storeFinger(const QString& databaseFile, const QString& fingerId);

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray carry;
        QStringList lines;
    };
    void onNewConnection();
    void onReadyRead(int index);
    void answer(int index, const QString& line);

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Connection> m_connections;
    QStringList m_allLines;
    QStringList m_devices;
    bool m_silent = false;
};
