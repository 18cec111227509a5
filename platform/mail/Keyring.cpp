#include "platform/mail/Keyring.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace Mail {
namespace {

const QString kKeyringService = QStringLiteral("Talvora");
constexpr int kKeyringWaitMs = 5000;

class NoKeyring : public Keyring
{
public:
    Read read(const QString&, QString&) override { return Read::Unavailable; }
    bool write(const QString&, const QString&) override { return false; }
    void remove(const QString&) override {}
};

NoKeyring gNoKeyring;
Keyring* gKeyring = &gNoKeyring;

// Runs the job and waits for it; false when it gave no answer in time. The job deletes itself
// once it finishes, even after the wait has given up on it.
bool keyringRun(QKeychain::Job* job)
{
    job->setAutoDelete(true);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

bool keyringUnreachable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::AccessDenied ||
           error == QKeychain::AccessDeniedByUser || error == QKeychain::OtherError ||
           error == QKeychain::NotImplemented;
}

} // namespace

Keyring& keyring()
{
    return *gKeyring;
}

Keyring* installKeyring(Keyring* keyring)
{
    Keyring* previous = gKeyring == &gNoKeyring ? nullptr : gKeyring;
    gKeyring = keyring ? keyring : &gNoKeyring;
    return previous;
}

Keyring::Read DesktopKeyring::read(const QString& key, QString& password)
{
    if (m_silent)
        return Read::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(kKeyringService);
    job->setKey(key);
    QPointer<QKeychain::ReadPasswordJob> live(job);
    if (!keyringRun(job)) {
        m_silent = true;
        return Read::Unavailable;
    }
    // Still alive: the job deletes itself once control returns to the event loop.
    if (!live)
        return Read::Unavailable;
    if (job->error() == QKeychain::EntryNotFound)
        return Read::NotFound;
    if (job->error() != QKeychain::NoError) {
        m_silent = m_silent || keyringUnreachable(job->error());
        return Read::Unavailable;
    }
    password = job->textData();
    return Read::Found;
}

bool DesktopKeyring::write(const QString& key, const QString& password)
{
    if (m_silent)
        return false;
    auto* job = new QKeychain::WritePasswordJob(kKeyringService);
    job->setKey(key);
    job->setTextData(password);
    QPointer<QKeychain::WritePasswordJob> live(job);
    if (!keyringRun(job)) {
        m_silent = true;
        return false;
    }
    return live && job->error() == QKeychain::NoError;
}

void DesktopKeyring::remove(const QString& key)
{
    if (m_silent)
        return;
    auto* job = new QKeychain::DeletePasswordJob(kKeyringService);
    job->setKey(key);
    if (!keyringRun(job))
        m_silent = true;
}

} // namespace Mail
