/*
 * Speaks enough SMTP for a mail client to log in and hand over messages, on a thread of its own so
 * that a client blocking the test's thread is still answered. Sockets and sessions belong to that
 * thread and are reached through onServerThread(); settings and results are shared with the test
 * under m_mutex. readFrom() cuts the bytes into lines, and command() answers each one and moves
 * the session's state on. A finished message joins m_received, where header() and part() pick it
 * apart.
 */
#include "tests/support/SmtpTestServer.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

QString smtpAddressOf(const QByteArray& argument)
{
    const int open = argument.indexOf('<');
    const int close = argument.indexOf('>', open);
    return open < 0 || close < 0 ? QString::fromUtf8(argument.trimmed())
                                 : QString::fromUtf8(argument.mid(open + 1, close - open - 1));
}

QString smtpDecodedWords(const QString& text)
{
    // Only UTF-8 words in base64 are decoded. The white space after a word is swallowed with it,
    // so "=?UTF-8?B?QW4=?= =?UTF-8?B?bmE=?=" reads as "Anna".
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += text.mid(at, match.capturedStart() - at);
        out += QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()));
        at = match.capturedEnd();
    }
    return out + text.mid(at);
}

} // namespace

// How far one connection has come. The state says how the next line is to be read: as a command,
// as message text or as an answer within a login.
struct SmtpTestServer::Session
{
    // Bytes received but not yet ended by a CRLF.
    QByteArray buffer;
    enum
    {
        Commands,
        Data,
        AuthPlain,
        AuthUser,
        AuthPassword
    } state = Commands;
    bool loggedIn = false;
    QString authUser;
    Received current;
};

SmtpTestServer::SmtpTestServer()
{
    // An object living on the server thread: the target of the calls made there and the parent of
    // the server.
    m_home = new QObject;
    m_home->moveToThread(&m_thread);
    m_thread.start();
    onServerThread([this] {
        // Created on the server thread, so that its signals and its sockets are handled there.
        m_server = new QTcpServer(m_home);
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
    });
}

SmtpTestServer::~SmtpTestServer()
{
    // Must come before quit(): once the thread's loop has ended, a blocking call to it would never
    // return.
    onServerThread([this] {
        close();
        delete m_home;
    });
    m_thread.quit();
    m_thread.wait();
}

// Returns only when `work` is done, so `work` may refer to the caller's locals, as in listen(). A
// blocking call from the server thread to itself would deadlock, so there it runs directly;
// close() inside the destructor's work depends on that.
void SmtpTestServer::onServerThread(const std::function<void()>& work)
{
    if (QThread::currentThread() == &m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_home, work, Qt::BlockingQueuedConnection);
}

bool SmtpTestServer::listen()
{
    bool listening = false;
    onServerThread([&] {
        // Port 0 lets the system pick a free port, which is then read back for port().
        listening = m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
    });
    return listening;
}

quint16 SmtpTestServer::port() const
{
    return m_port;
}

void SmtpTestServer::close()
{
    onServerThread([this] {
        m_server->close();
        const auto sockets = m_sessions.keys();
        // The map is emptied and the signals cut before abort(), so the disconnected handler does
        // not run and touch the map or the socket again.
        m_sessions.clear();
        for (QTcpSocket* socket : sockets) {
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
    });
}

// MAIL is refused before a login only while the user set here is not empty.
void SmtpTestServer::requireLogin(const QString& user, const QString& password)
{
    const std::lock_guard lock(m_mutex);
    m_user = user;
    m_password = password;
}

void SmtpTestServer::setRefuseLogin(bool refuse)
{
    const std::lock_guard lock(m_mutex);
    m_refuseLogin = refuse;
}

// Compared exactly with the address in RCPT, upper and lower case included.
void SmtpTestServer::refuseRecipient(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    m_refused.insert(address);
}

void SmtpTestServer::setSilentAfterData(bool silent)
{
    const std::lock_guard lock(m_mutex);
    m_silentAfterData = silent;
}

QList<SmtpTestServer::Received> SmtpTestServer::received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

// Passwords of refused attempts are listed as well as accepted ones.
QStringList SmtpTestServer::passwordsOffered() const
{
    const std::lock_guard lock(m_mutex);
    return m_passwordsOffered;
}

int SmtpTestServer::logins() const
{
    const std::lock_guard lock(m_mutex);
    return m_logins;
}

void SmtpTestServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_sessions.insert(socket, std::make_shared<Session>());
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_sessions.remove(socket);
            socket->deleteLater();
        });
        // In SMTP the server speaks first; a client waits for this greeting.
        socket->write("220 localhost ESMTP test\r\n");
    }
}

void SmtpTestServer::readFrom(QTcpSocket* socket)
{
    // The shared pointer is held for the whole call, since QUIT may disconnect the socket and take
    // its session out of the map meanwhile.
    const auto found = m_sessions.value(socket);
    if (!found)
        return;
    Session& session = *found;
    session.buffer += socket->readAll();
    // Held through all the lines below: command() and login() use the shared settings and results
    // without locking themselves.
    const std::lock_guard lock(m_mutex);
    // TCP keeps no line borders. "MAIL FR" waits in the buffer until the rest arrives, and several
    // lines that come together are all answered in this pass.
    for (qsizetype end; (end = session.buffer.indexOf("\r\n")) >= 0;) {
        const QByteArray line = session.buffer.left(end);
        session.buffer.remove(0, end + 2);
        if (session.state == Session::Data) {
            // A line with a lone dot ends the message; the connection then takes commands again,
            // so another message may follow.
            if (line == ".") {
                m_received << session.current;
                session.current = {};
                session.state = Session::Commands;
                // A server that stalls after taking the message starts its answer and no more.
                socket->write(m_silentAfterData ? QByteArray("2")
                                                : QByteArray("250 2.0.0 queued\r\n"));
            } else {
                // The client doubles a dot that starts a line, so one is taken off: "..x" is
                // stored as ".x".
                session.current.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            }
            continue;
        }
        command(session, socket, line);
    }
}

// Lines that continue a login are dealt with first, as they hold base64 and no verb. The caller
// holds m_mutex.
void SmtpTestServer::command(Session& session, QTcpSocket* socket, const QByteArray& line)
{
    switch (session.state) {
    case Session::AuthPlain: {
        // The decoded answer is identity, user and password parted by zero bytes, so the user is
        // part 1 and the password part 2; value() gives an empty one where a part is missing.
        const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
        // Reset before the check, so that commands are read again after a refused login too.
        session.state = Session::Commands;
        login(session, socket, QString::fromUtf8(parts.value(1)),
              QString::fromUtf8(parts.value(2)));
        return;
    }
    case Session::AuthUser:
        session.authUser = QString::fromUtf8(QByteArray::fromBase64(line));
        session.state = Session::AuthPassword;
        socket->write("334 UGFzc3dvcmQ6\r\n");
        return;
    case Session::AuthPassword:
        session.state = Session::Commands;
        login(session, socket, session.authUser, QString::fromUtf8(QByteArray::fromBase64(line)));
        return;
    default:
        break;
    }
    // Upper-cased, so "mail" works like "MAIL"; the length is unchanged, which lets it mark where
    // the argument starts.
    const QByteArray verb = line.split(' ').value(0).toUpper();
    const QByteArray argument = line.mid(verb.size()).trimmed();
    if (verb == "EHLO") {
        // A hyphen after the code says that more lines follow, a space that this is the last.
        socket->write("250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
    } else if (verb == "HELO" || verb == "NOOP") {
        socket->write("250 localhost\r\n");
    } else if (verb == "AUTH") {
        const QList<QByteArray> words = argument.split(' ');
        // PLAIN may bring its credentials on the same line; otherwise they are asked for and
        // arrive as the next line.
        if (words.value(0).toUpper() == "PLAIN" && words.size() > 1) {
            const QList<QByteArray> parts = QByteArray::fromBase64(words.value(1)).split('\0');
            login(session, socket, QString::fromUtf8(parts.value(1)),
                  QString::fromUtf8(parts.value(2)));
        } else if (words.value(0).toUpper() == "PLAIN") {
            session.state = Session::AuthPlain;
            socket->write("334 \r\n");
        } else if (words.value(0).toUpper() == "LOGIN") {
            session.state = Session::AuthUser;
            socket->write("334 VXNlcm5hbWU6\r\n");
        } else {
            socket->write("504 5.5.4 mechanism not supported\r\n");
        }
    } else if (verb == "MAIL") {
        if (!m_user.isEmpty() && !session.loggedIn) {
            socket->write("530 5.7.0 authentication required\r\n");
            return;
        }
        // A new MAIL drops whatever an unfinished message left behind; the login is kept outside
        // `current` and survives.
        session.current = {};
        session.current.mailFrom = smtpAddressOf(argument);
        socket->write("250 2.1.0 ok\r\n");
    } else if (verb == "RCPT") {
        const QString address = smtpAddressOf(argument);
        // Only this recipient is turned down: the sender and those already accepted stay, and the
        // client may go on to DATA.
        if (m_refused.contains(address)) {
            socket->write("550 5.1.1 no such mailbox\r\n");
            return;
        }
        session.current.rcptTo << address;
        socket->write("250 2.1.5 ok\r\n");
    } else if (verb == "DATA") {
        session.state = Session::Data;
        socket->write("354 end with <CRLF>.<CRLF>\r\n");
    } else if (verb == "RSET") {
        session.current = {};
        socket->write("250 2.0.0 ok\r\n");
    } else if (verb == "QUIT") {
        socket->write("221 2.0.0 bye\r\n");
        socket->disconnectFromHost();
    } else {
        socket->write("502 5.5.2 not implemented\r\n");
    }
}

void SmtpTestServer::login(Session& session, QTcpSocket* socket, const QString& user,
                           const QString& password)
{
    // Noted before the check, so that refused passwords are kept too.
    m_passwordsOffered << password;
    // setRefuseLogin() turns down even the right credentials. With no login set, only an empty
    // user and password would match.
    if (m_refuseLogin || user != m_user || password != m_password) {
        socket->write("535 5.7.8 authentication credentials invalid\r\n");
        return;
    }
    ++m_logins;
    session.loggedIn = true;
    socket->write("235 2.7.0 accepted\r\n");
}

// Gives the first header of that name, in any case, with its encoded words decoded; empty when
// there is none.
QString SmtpTestServer::Received::header(const QString& name) const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    QString head = QString::fromUtf8(data.left(end));
    // Long headers are folded over several lines. They are joined before the split, so "Subject:
    // a\r\n b" becomes "Subject: a b" and keeps its end.
    head.replace(QRegularExpression(QStringLiteral("\r\n[ \t]+")), QStringLiteral(" "));
    for (const QString& line : head.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return smtpDecodedWords(line.mid(colon + 1).trimmed());
    }
    return QString();
}

// Gives the decoded body of the first part with this content type; empty when there is none or the
// message names no quoted boundary.
QString SmtpTestServer::Received::part(const QString& contentType) const
{
    const QString boundary = header(QStringLiteral("Content-Type"))
                                 .section(QStringLiteral("boundary=\""), 1)
                                 .section(QLatin1Char('"'), 0, 0);
    if (boundary.isEmpty())
        return QString();
    const QList<QByteArray> parts = [&] {
        QList<QByteArray> out;
        const QByteArray marker = "--" + boundary.toLatin1();
        qsizetype at = data.indexOf(marker);
        while (at >= 0) {
            // A part is what lies between two markers, so the text before the first is left out.
            // The closing marker begins like the others and thereby ends the last part.
            const qsizetype next = data.indexOf(marker, at + marker.size());
            if (next < 0)
                break;
            out << data.mid(at + marker.size(), next - at - marker.size());
            at = next;
        }
        return out;
    }();
    for (const QByteArray& part : parts) {
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(split).toLower();
        if (!head.contains("content-type: " + contentType.toLatin1().toLower()))
            continue;
        // The 4 skips the blank line's "\r\n\r\n" between the part's head and its body.
        const QByteArray body = part.mid(split + 4);
        return head.contains("base64") ? QString::fromUtf8(QByteArray::fromBase64(body))
                                       : QString::fromUtf8(body);
    }
    return QString();
}
