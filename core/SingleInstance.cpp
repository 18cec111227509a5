/*
 * Keeps one running copy per runtime folder with a lock file, and passes a later copy's command
 * line to the first over a local socket. A start that finds the lock taken alternates between
 * connecting and trying the lock until one works or time runs out. On the receiving side each
 * connection gathers its bytes in a buffer, and the sender's disconnect marks the end of the
 * command line. The lock and the listener pointer belong to the whole process.
 */
#include "core/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <utility>

namespace mMain {
namespace {
constexpr qint64 kRetryMs = 50;

std::unique_ptr<QLockFile>& lockFile()
{
    // Null means that this process holds no lock; holdsInstance() relies on that.
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

CopyDataListener*& processListener()
{
    // Not owned: the listener's destructor sets it back to null.
    static CopyDataListener* listener = nullptr;
    return listener;
}

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

QString mutexName()
{
    return QStringLiteral("TalvoraAPP123") + QStringLiteral("_APPLICATION_MUTEX");
}

QString listenerName()
{
    return QStringLiteral("TalvoraAPP123") + QStringLiteral("_APPLICATION");
}

// Socket names live in the user's runtime folder, never in the shared temporary folder, so
// that only this user's copies find each other.
QString socketPath(const QString& name)
{
    return name.contains(QLatin1Char('/')) ? name : QDir(runtimeFolder()).filePath(name);
}

QString lockPath(const QString& name)
{
    return QDir(runtimeFolder()).filePath(name + QStringLiteral(".lock"));
}

bool firstinstance(const QString& name)
{
    auto lock = std::make_unique<QLockFile>(lockPath(name));
    lock->setStaleLockTime(0); // a crashed copy's lock is taken over, never waited for
    if (!lock->tryLock(0))
        return false;
    // Stored only once taken, so a failed try leaves a lock already held as it was.
    lockFile() = std::move(lock);
    return true;
}

void releaseInstance()
{
    lockFile().reset();
}

bool holdsInstance()
{
    return lockFile() != nullptr;
}

CopyDataListener::CopyDataListener(QObject* parent) : QObject(parent) {}

CopyDataListener::~CopyDataListener()
{
    // Another listener going away must not unhook the registered one.
    if (processListener() == this)
        processListener() = nullptr;
}

bool CopyDataListener::hookcopydata(const QString& name)
{
    // Once the server exists a further call only reports its state, so nothing reopens after
    // stopListening().
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    // Must be set before listen(), which creates the socket with these permissions.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CopyDataListener::onNewConnection);
    const QString path = socketPath(name);
    bool listening = m_server->listen(path);
    if (!listening) {
        // A socket file left by a copy that crashed: we hold the lock, so it is ours to remove.
        QLocalServer::removeServer(path);
        listening = m_server->listen(path);
    }
    if (listening && !processListener())
        processListener() = this;
    return listening;
}

void CopyDataListener::hookOnceShown(const QString& name)
{
    m_waitingName = name;
    if (!processListener())
        processListener() = this;
}

void acceptHandovers()
{
    CopyDataListener* listener = processListener();
    if (!listener || listener->m_waitingName.isEmpty())
        return;
    const QString name = std::exchange(listener->m_waitingName, QString());
    listener->hookcopydata(name);
}

CopyDataListener* instanceListener()
{
    return processListener();
}

bool CopyDataListener::isListening() const
{
    return m_server && m_server->isListening();
}

void CopyDataListener::stopListening()
{
    // Without this, a later acceptHandovers() would start a listener that had been stopped while
    // still waiting.
    m_waitingName.clear();
    if (m_server)
        m_server->close();
}

void CopyDataListener::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Shared by both lambdas, since the bytes may come in pieces; decoding waits for the end
        // so that no character is split.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this,
                [socket, buffer] { buffer->append(socket->readAll()); });
        connect(socket, &QLocalSocket::disconnected, this, [this, guard, buffer] {
            if (!guard)
                return;
            buffer->append(guard->readAll());
            guard->deleteLater();
            // A connection that sent nothing is no hand-over. An empty command line comes as one
            // zero byte, passes this test and becomes "" below.
            if (buffer->isEmpty())
                return;
            QString text = QString::fromLocal8Bit(*buffer);
            text.remove(QChar(0));
            emit commandLineReceived(text.trimmed());
        });
        // A quick sender may have gone before the signals were connected, so its disconnect is
        // raised by hand and its data still read.
        if (socket->state() != QLocalSocket::ConnectedState)
            emit socket->disconnected();
    }
}

QByteArray handoverBytes(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return QByteArray(1, '\0');
    return commandLine.toLocal8Bit();
}

HandOver handover(const QString& commandLine, const QString& name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    // The remaining time is 0 once the deadline has passed; the floor of 1 ms still allows one
    // short wait.
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return HandOver::NoInstance;
    socket.write(handoverBytes(commandLine));
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    // Closing may still be under way after this call, so the wait below lets it finish before the
    // socket is destroyed.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
    return HandOver::Sent;
}

SecondStart handoverOrRunAlone(const QString& commandLine, const QString& lockName,
                               const QString& name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (handover(commandLine, name, int(qMax<qint64>(1, deadline.remainingTime()))) ==
            HandOver::Sent)
            return SecondStart::HandedOver;
        // Nobody listens: the running copy is still opening its file, or has just ended.
        if (firstinstance(lockName))
            return SecondStart::RunsAlone;
        // Checked after both attempts, so even a timeout of 0 tries the socket and the lock once.
        if (deadline.hasExpired())
            return SecondStart::NoWindowToTakeIt;
        // With 20 ms left it sleeps 20, not 50.
        QThread::msleep(quint32(qMin<qint64>(kRetryMs, deadline.remainingTime())));
    }
}

bool fileexists(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace mMain
