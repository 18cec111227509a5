#include "platform/db/Connection.h"

#include "platform/db/DbError.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/Statement.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "talvora.db")

namespace Db {
namespace {
int& openTransactions()
{
    static int count = 0;
    return count;
}

QString pathFromConnectionString(const QString& text)
{
    if (!text.contains(QLatin1Char('=')))
        return text;
    const auto parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    throw DbError(QStringLiteral("The connection string names no Data Source: %1").arg(text));
}
} // namespace

bool inTransaction()
{
    return openTransactions() > 0;
}

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        close();
    } catch (const DbError& e) {
        qCWarning(lcDb) << "closing the database failed:" << e.message();
    }
}

void Connection::open(const QString& pathOrConnectionString, bool createIfMissing)
{
    close();
    const QString path = pathFromConnectionString(pathOrConnectionString);
    if (!createIfMissing && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path), SQLITE_CANTOPEN);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DbError(msg, rc);
    }
    m_db = db;
    m_path = path;
    try {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 5000);
        applyPragmas();
        registerJetFunctions(m_db, this);
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        m_path.clear();
        throw;
    }
}

void Connection::applyPragmas()
{
    // A file that is not a database fails here, on its first read.
    runSimple("PRAGMA journal_mode=WAL");
    runSimple("PRAGMA synchronous=FULL");
    runSimple("PRAGMA foreign_keys=OFF");
}

void Connection::runSimple(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw DbError(msg, rc, QString::fromUtf8(sql));
    }
}

void Connection::close()
{
    if (!m_db)
        return;
    if (m_level > 0) {
        openTransactions() -= 1;
        m_level = 0;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_parameters.clear();
}

bool Connection::isOpen() const
{
    return m_db != nullptr;
}

QString Connection::path() const
{
    return m_path;
}

QString Connection::connectionString() const
{
    return QStringLiteral("Provider=Talvora.SQLite;Data Source=%1").arg(m_path);
}

Statement Connection::prepare(const QString& sqliteText)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sqliteText);
    return Statement(m_db, sqliteText);
}

void Connection::checkFailureHook(const QString& sql)
{
    if (m_failCountdown <= 0)
        return;
    if (--m_failCountdown == 0)
        throw DbError(QStringLiteral("Injected failure"), SQLITE_IOERR, sql);
}

void Connection::failStatement(int n)
{
    m_failCountdown = n;
}

void Connection::clearFailure()
{
    m_failCountdown = 0;
}

void Connection::syncTransactionState()
{
    if (m_level > 0 && m_db && sqlite3_get_autocommit(m_db)) {
        // SQLite rolled the whole transaction back itself (disk full, I/O error, ...).
        openTransactions() -= 1;
        m_level = 0;
    }
}

qint64 Connection::execNative(const QString& sql, const QVariantList& params)
{
    checkFailureHook(sql);
    try {
        Statement stmt = prepare(sql);
        stmt.bindAll(params);
        while (stmt.step()) {
        }
        return sqlite3_changes64(m_db);
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
}

void Connection::execScript(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sql);
    checkFailureHook(sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        syncTransactionState();
        throw DbError(msg, rc, sql);
    }
}

QVariant Connection::scalarNative(const QString& sql, const QVariantList& params)
{
    checkFailureHook(sql);
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    if (stmt.step() && stmt.columnCount() > 0)
        return stmt.columnValue(0);
    return {};
}

int Connection::beginTrans()
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
    if (m_level == 0) {
        runSimple("BEGIN IMMEDIATE");
        openTransactions() += 1;
    } else {
        runSimple(QStringLiteral("SAVEPOINT t%1").arg(m_level + 1).toUtf8().constData());
    }
    return ++m_level;
}

void Connection::commitTrans()
{
    if (m_level <= 0)
        throw DbError(QStringLiteral("No transaction is active."), SQLITE_MISUSE);
    if (m_level == 1) {
        try {
            runSimple("COMMIT");
        } catch (const DbError&) {
            syncTransactionState();
            throw;
        }
        openTransactions() -= 1;
    } else {
        runSimple(QStringLiteral("RELEASE t%1").arg(m_level).toUtf8().constData());
    }
    --m_level;
}

void Connection::rollbackTrans()
{
    if (m_level <= 0)
        throw DbError(QStringLiteral("No transaction is active."), SQLITE_MISUSE);
    if (m_level == 1) {
        --m_level;
        openTransactions() -= 1;
        runSimple("ROLLBACK");
    } else {
        const QByteArray name = "t" + QByteArray::number(m_level);
        --m_level;
        runSimple(("ROLLBACK TO " + name).constData());
        runSimple(("RELEASE " + name).constData());
    }
}

qint64 Connection::lastIdentity() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Connection::setParameter(const QString& name, const QVariant& value)
{
    m_parameters.insert(name.toLower(), value);
}

void Connection::clearParameters()
{
    m_parameters.clear();
}

std::optional<QVariant> Connection::parameter(const QString& name) const
{
    auto it = m_parameters.constFind(name.toLower());
    if (it == m_parameters.constEnd())
        return std::nullopt;
    return *it;
}

void Connection::attach(const QString& path, const QString& alias)
{
    if (m_level > 0)
        throw DbError(QStringLiteral("Another database cannot be attached while a transaction is open"),
                      SQLITE_MISUSE);
    execNative(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(QString(alias).replace('"', "\"\"")),
               {path});
}

void Connection::detach(const QString& alias)
{
    execNative(QStringLiteral("DETACH DATABASE \"%1\"").arg(QString(alias).replace('"', "\"\"")));
}

} // namespace Db
