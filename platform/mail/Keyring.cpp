/*
 * Keeps passwords in the desktop keyring through QtKeychain, behind a replaceable global Keyring.
 * DesktopKeyring builds a job for each call and lets keyringRun() run it on a short-lived thread
 * while the caller blocks. Once a call goes unanswered, or a read finds the keyring unreachable,
 * m_silent makes the later calls return at once.
 */
#include "platform/mail/Keyring.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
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
// Never null, so keyring() can dereference it without a test.
Keyring* gKeyring = &gNoKeyring;

// Makes the job, runs it and waits for its answer on a thread of its own, then hands it to
// `answered`; false when it gave no answer in time. The windows' thread only blocks meanwhile: an
// event loop of its own would run the program's timers, sockets and posted calls inside the
// caller (an e-mail merge that reads the password).
bool keyringRun(const std::function<QKeychain::Job*()>& make,
                const std::function<void(QKeychain::Job&)>& answered = {})
{
    bool finished = false;
    // The lambdas may capture the caller's locals by reference, because wait() below returns only
    // when this thread has ended. What answered writes is therefore complete when keyringRun()
    // returns.
    const std::unique_ptr<QThread> aside(QThread::create([&] {
        QEventLoop loop;
        const std::unique_ptr<QKeychain::Job> job(make());
        // The unique_ptr owns the job; with auto-deletion on, it would be deleted twice.
        job->setAutoDelete(false);
        QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
        job->start();
        // A job may finish inside start(). The quit() would then come before exec() and be lost,
        // leaving the loop to run until the timer.
        if (!finished)
            loop.exec();
        if (finished && answered)
            answered(*job);
    }));
    aside->start();
    aside->wait();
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
    Read read = Read::Unavailable;
    const bool answered = keyringRun(
        [&key] {
            auto* job = new QKeychain::ReadPasswordJob(kKeyringService);
            job->setKey(key);
            return job;
        },
        [&](QKeychain::Job& job) {
            // A missing entry is an answer, so it does not silence the keyring, unlike the errors
            // keyringUnreachable() names. password is written only when an entry was found.
            if (job.error() == QKeychain::EntryNotFound) {
                read = Read::NotFound;
            } else if (job.error() != QKeychain::NoError) {
                m_silent = m_silent || keyringUnreachable(job.error());
            } else {
                password = static_cast<QKeychain::ReadPasswordJob&>(job).textData();
                read = Read::Found;
            }
        });
    if (!answered)
        m_silent = true;
    return read;
}

bool DesktopKeyring::write(const QString& key, const QString& password)
{
    if (m_silent)
        return false;
    bool written = false;
    const bool answered = keyringRun(
        [&] {
            auto* job = new QKeychain::WritePasswordJob(kKeyringService);
            job->setKey(key);
            job->setTextData(password);
            return job;
        },
        [&written](QKeychain::Job& job) { written = job.error() == QKeychain::NoError; });
    if (!answered)
        m_silent = true;
    return written;
}

void DesktopKeyring::remove(const QString& key)
{
    if (m_silent)
        return;
    const bool answered = keyringRun([&key] {
        auto* job = new QKeychain::DeletePasswordJob(kKeyringService);
        job->setKey(key);
        return job;
    });
    if (!answered)
        m_silent = true;
}

} // namespace Mail
