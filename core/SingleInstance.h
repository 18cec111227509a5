// mMain: one running copy per user: the first copy holds a lock and listens on a local socket; a
// second copy hands its command line over and ends without opening the database.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace mMain {

// "TalvoraAPP123" + "_APPLICATION_MUTEX" and "TalvoraAPP123" + "_APPLICATION".
QString mutexName();
QString listenerName();

// Takes the single-instance lock named `name` (in the user's runtime folder); false when
// another live process holds it. The lock is kept until releaseInstance() or process end.
bool firstinstance(const QString& name);
void releaseInstance(); // what shutdown does with the lock
QString lockPath(const QString& name);
QString socketPath(const QString& name);
bool holdsInstance();

// The first copy's receiving end. Listening starts with hookcopydata(); each hand-over from a
// second copy calls `handler` with the trimmed command line (an empty line arrives as one
// zero byte and is delivered as "").
class CopyDataListener : public QObject
{
    Q_OBJECT
public:
    explicit CopyDataListener(QObject* parent = nullptr);
    ~CopyDataListener() override;

    // Listens on `name` with user-only permissions; false when that fails.
    bool hookcopydata(const QString& name = listenerName());
    bool isListening() const;
    // Takes no more hand-overs (the program is ending); its socket goes.
    void stopListening();

signals:
    void commandLineReceived(const QString& commandLine);

private:
    void onNewConnection();
    QLocalServer* m_server = nullptr;
};

enum class HandOver
{
    NoInstance, // nobody listens: the second copy ends silently
    Sent,       // the command line went to the running copy (or the wait timed out)
};

// The listener of this process that hand-overs reach (the first to listen), or null.
CopyDataListener* instanceListener();

// The second copy's side: connects to the running copy and sends the command line (one zero
// byte when empty), waiting at most timeoutMs in all. With waitForListener, a copy that holds
// the lock but does not listen yet is given until then to start listening.
HandOver handover(const QString& commandLine, const QString& name = listenerName(),
                  int timeoutMs = 5000, bool waitForListener = false);

// The bytes a hand-over carries for a command line.
QByteArray handoverBytes(const QString& commandLine);

bool fileexists(const QString& path);

} // namespace mMain
