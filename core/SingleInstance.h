// mMain: one running copy per user: the first copy holds a lock and, once it shows a window,
// listens on a local socket; a second copy hands its command line over and ends without opening
// the database.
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
    // Becomes the process's listener now and listens on `name` once acceptHandovers() is
    // called: a second start is taken only by a copy with a window to bring forward.
    void hookOnceShown(const QString& name = listenerName());
    bool isListening() const;
    // Takes no more hand-overs (the program is ending); its socket goes.
    void stopListening();

signals:
    void commandLineReceived(const QString& commandLine);

private:
    void onNewConnection();
    friend void acceptHandovers();
    QLocalServer* m_server = nullptr;
    QString m_waitingName; // hookOnceShown's name until acceptHandovers()
};

enum class HandOver
{
    NoInstance, // nobody listens: the second copy ends silently
    Sent,       // the command line went to the running copy (or the wait timed out)
};

// The listener of this process that hand-overs reach (the first to listen), or null.
CopyDataListener* instanceListener();

// The start-up road shows its first window: a listener waiting for it starts listening (never
// again once it has stopped).
void acceptHandovers();

// The second copy's side: connects to the running copy and sends the command line (one zero
// byte when empty), waiting at most timeoutMs in all.
HandOver handover(const QString& commandLine, const QString& name = listenerName(),
                  int timeoutMs = 5000);

enum class SecondStart
{
    HandedOver,      // the running copy took the command line
    RunsAlone,       // the copy holding the lock ended first: the lock is now this one's
    NoWindowToTakeIt // the copy holding the lock showed no window in time
};

// A start that found the lock `lockName` taken: hands over once the running copy listens on
// `name` (it does from its first window on), takes the lock when that copy ends first, and
// gives up after timeoutMs.
SecondStart handoverOrRunAlone(const QString& commandLine, const QString& lockName,
                               const QString& name, int timeoutMs);

// The bytes a hand-over carries for a command line.
QByteArray handoverBytes(const QString& commandLine);

bool fileexists(const QString& path);

} // namespace mMain
