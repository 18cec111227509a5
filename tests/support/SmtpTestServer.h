// A mail server on loopback for the tests: a real QTcpServer on 127.0.0.1 (a port of its own)
// speaking SMTP as a provider's server does: EHLO with AUTH PLAIN and LOGIN, the login checked
// against one user and password (or always refused with 535), MAIL FROM, RCPT TO (chosen
// addresses refused with 550), DATA and QUIT. It records every message it takes, and every
// password a client sent, so a test can tell what went over the wire. It serves on a thread of
// its own, as a server elsewhere would: the code under test may block while it talks to it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

class QTcpSocket;

class SmtpTestServer
{
public:
    SmtpTestServer();
    ~SmtpTestServer();

    // Listens on 127.0.0.1 at any free port; false when it cannot.
    bool listen();
    quint16 port() const;
    // Stops listening and drops every connection.
    void close();

    // The login the server takes; without a user it takes mail without a login.
    void requireLogin(const QString& user, const QString& password);
    // Every login is refused with 535.
    void setRefuseLogin(bool refuse);
    void refuseRecipient(const QString& address);
    // Takes each message whole and then never finishes its answer.
    void setSilentAfterData(bool silent);

    struct Received
    {
        QString mailFrom;
        QStringList rcptTo;
        QByteArray data; // as sent, dot-stuffing undone

        // A header of the message, folded lines joined and encoded words decoded.
        QString header(const QString& name) const;
        // The decoded text of the part of that content type ("text/plain"), empty when none.
        QString part(const QString& contentType) const;
    };
    QList<Received> received() const;
    // Every password a client offered, right or wrong.
    QStringList passwordsOffered() const;
    int logins() const;

private:
    struct Session;
    // Runs `work` on the server's thread and waits for it.
    void onServerThread(const std::function<void()>& work);
    void accept();
    void readFrom(QTcpSocket* socket);
    void command(Session& session, QTcpSocket* socket, const QByteArray& line);
    void login(Session& session, QTcpSocket* socket, const QString& user, const QString& password);

    QThread m_thread;
    QObject* m_home = nullptr; // lives on m_thread; the server and its connections are its
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    // What the test thread sets and reads, while the server's thread serves.
    mutable std::mutex m_mutex;
    QHash<QTcpSocket*, std::shared_ptr<Session>> m_sessions;
    QString m_user;
    QString m_password;
    bool m_refuseLogin = false;
    bool m_silentAfterData = false;
    QSet<QString> m_refused;
    QList<Received> m_received;
    QStringList m_passwordsOffered;
    int m_logins = 0;
};
