#include "core/BackgroundCheck.h"

#include "core/DatabaseCheck.h"
#include "core/HomeFolder.h"
#include "core/Log.h"
#include "platform/base/BackgroundPriority.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Interrupt.h"
#include "platform/db/OneReadCopy.h"
#include "platform/db/SqliteError.h"

#include <QDir>
#include <QMetaObject>
#include <chrono>
#include <utility>

namespace {

// A file that could not be checked is not known sound: it is written no more, as a damaged one.
QString uncheckedText(const QString& path, bool busy)
{
    const QString file = QDir::toNativeSeparators(path);
    if (busy)
        return QStringLiteral("Talvora could not check the database '%1': another program kept "
                              "it busy too long, so nothing is written to it now. Close Talvora "
                              "and the other programs that use the file, then start Talvora "
                              "again.")
            .arg(file);
    return QStringLiteral("Talvora could not read the whole of the database '%1' to check it, so "
                          "nothing is written to it now. Close Talvora, check the disk that "
                          "holds the file, then start Talvora again.")
        .arg(file);
}

// The copy goes with the check, however the check ends.
class CopyRemoved
{
public:
    explicit CopyRemoved(QString copy) : m_copy(std::move(copy)) {}
    ~CopyRemoved() { Db::removeCopy(m_copy); }
    CopyRemoved(const CopyRemoved&) = delete;
    CopyRemoved& operator=(const CopyRemoved&) = delete;

private:
    QString m_copy;
};

} // namespace

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent) {}

BackgroundCheck::~BackgroundCheck()
{
    stop();
}

QString BackgroundCheck::copyPath()
{
    return HomeFolder::filePath(QStringLiteral("whole-file-check.copy"));
}

void BackgroundCheck::start(const QString& path, Job job, Decided decided)
{
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_stopping = false;
    m_running = true;
    if (!job)
        job = [](Db::Connection& look) { return DatabaseCheck::damage(look); };
    m_result.reset();
    m_thread = std::thread([this, path, copy = copyPath(), job = std::move(job),
                            decided = std::move(decided)] { run(path, copy, job, decided); });
}

void BackgroundCheck::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    {
        std::unique_lock lock(m_mutex);
        // An interrupt that falls between two statements is lost, so it is repeated until the
        // thread has ended.
        while (m_running) {
            if (m_look)
                Db::interrupt(*m_look);
            m_ended.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    m_thread.join();
}

void BackgroundCheck::waitUntilEnded()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCheck::run(const QString& path, const QString& copy, const Job& job,
                          const Decided& decided)
{
    const std::optional<QString> found = check(path, copy, job);
    const QString damage = found.value_or(QString());
    // Told here, not through the event loop: damage shuts the file's writes before the next
    // commit, not a turn of the loop later.
    if (decided && found && !m_stopping)
        decided(damage);
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_ended.notify_all();
    if (m_stopping)
        return;
    // Queued to this object: dropped with it when it goes first.
    QMetaObject::invokeMethod(
        this,
        [this, damage] {
            if (m_stopping)
                return;
            m_result = damage;
            emit finished(damage);
        },
        Qt::QueuedConnection);
}

std::optional<QString> BackgroundCheck::check(const QString& path, const QString& copy,
                                              const Job& job)
{
    // Left by a session that ended without closing.
    Db::removeCopy(copy);
    const CopyRemoved removed(copy);
    Db::Connection look; // closed before the copy goes
    const auto forget = [this] {
        const std::lock_guard lock(m_mutex);
        m_look = nullptr;
    };
    try {
        {
            // At the program's own priority: another program's checkpoint may wait for this read.
            Db::Connection source;
            source.openToLook(path);
            if (const QString notMade = Db::copyInOneRead(source, copy); !notMade.isEmpty()) {
                qCWarning(lcStartup).noquote() << "the check of the whole database" << path
                                               << "is left out this time:" << notMade;
                return QString();
            }
        }
        // The copy is the check's alone: it takes as long as it needs, after everything else.
        BackgroundPriority::yieldToTheDesk();
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return std::nullopt;
            look.openToLook(copy);
            m_look = &look;
        }
        const QString damage = job(look);
        forget();
        if (damage.isEmpty()) {
            qCInfo(lcStartup).noquote() << "the whole database" << path << "is sound";
            return QString();
        }
        return Db::damagedText(path, damage);
    } catch (const Db::DbError& e) {
        forget();
        if (Db::isInterrupted(e) && m_stopping)
            return std::nullopt;
        if (Db::isDamaged(e)) {
            // SQLite's words name the copy; the user knows the school's file.
            qCWarning(lcStartup).noquote()
                << "the check of the database" << path << "met damage:" << e.message();
            return Db::damagedText(path, QStringLiteral("its pages cannot be read"));
        }
        qCWarning(lcStartup).noquote()
            << "the database" << path << "could not be checked:" << e.message();
        return uncheckedText(path, e.isBusy());
    } catch (const std::exception& e) {
        // Nothing may leave the thread.
        forget();
        qCWarning(lcStartup).noquote()
            << "the check of the database" << path << "failed:" << e.what();
        return uncheckedText(path, false);
    }
}
