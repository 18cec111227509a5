#include "platform/db/Connection.h"

#include "platform/base/LogCategories.h"
#include "platform/db/CachedStatement.h"
#include "platform/db/CheckpointApart.h"
#include "platform/db/DbError.h"
#include "platform/db/DiskWait.h"
#include "platform/db/HeldLocks.h"
#include "platform/db/IntoWriters.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/OpenFiles.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Statement.h"
#include "platform/db/WriteGate.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace Db {
namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kConnectionBusyMs = 5000;

// What a copy into or out of another database says when that file is not there.
DbError missingFile(const QString& file, const QString& sql)
{
    return DbError(QStringLiteral("Could not find file '%1'.").arg(file), SQLITE_CANTOPEN, sql);
}

// Per thread: a transaction of a worker's own connection does not hold up the windows' writers.
int& openTransactions()
{
    thread_local int count = 0;
    return count;
}

// Splits "a=b;c=\"d;e\"" at the semicolons that are not inside quotes.
QStringList connectionStringParts(const QString& text)
{
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString pathFromConnectionString(const QString& text)
{
    QString dataSource;
    bool isConnectionString = false;
    for (const QString& part : connectionStringParts(text)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            dataSource = part.mid(eq + 1).trimmed();
            isConnectionString = true;
        } else if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
            isConnectionString = true;
        }
    }
    // A plain path may hold '=' or ';' of its own.
    if (!isConnectionString)
        return text;
    if (dataSource.isEmpty())
        throw DbError(QStringLiteral("The connection string names no Data Source: %1").arg(text));
    return dataSource;
}

// A PRAGMA that sets the journal mode.
bool setsJournalMode(sqlite3_stmt* statement)
{
    const QByteArray text = QByteArray(sqlite3_sql(statement)).simplified().toLower();
    return text.startsWith("pragma") && text.contains("journal_mode") && text.contains('=');
}

} // namespace

bool inTransaction()
{
    return openTransactions() > 0;
}

Connection::Connection() : m_statements(64), m_checkpoint(std::make_unique<CheckpointApart>()) {}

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
    openWith(pathOrConnectionString, createIfMissing ? OpenFlags::Create : OpenFlags::Existing);
}

void Connection::openToLook(const QString& path)
{
    openWith(path, OpenFlags::Look);
}

void Connection::openWith(const QString& pathOrConnectionString, OpenFlags how)
{
    close();
    const QString path = pathFromConnectionString(pathOrConnectionString);
    if (how != OpenFlags::Create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("There is no file %1; check its folder and name.").arg(path),
                      SQLITE_CANTOPEN);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (how == OpenFlags::Create)
        flags |= SQLITE_OPEN_CREATE;
    // A log another connection of this process holds was flushed with its folder as it opened
    // it: only the first to open a log flushes it.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const bool logHeldHere =
        how != OpenFlags::Look &&
        heldOpenHere((resolved.isEmpty() ? path : resolved) + QStringLiteral("-wal"));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int sysErrno = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        const QString words = diskText(rc, path, sysErrno);
        if (words.isEmpty())
            throw DbError(msg, rc);
        qCWarning(lcDb).noquote() << "could not open the database" << path << "(" << rc
                                  << "):" << msg;
        throw DbError(words, rc);
    }
    m_db = db;
    m_path = path;
    m_file = QFileInfo(path).canonicalFilePath();
    // SQLite names the journals after the file with every link on its way resolved.
    const char* named = sqlite3_db_filename(db, "main");
    m_sqlitePath = named && *named ? QString::fromUtf8(named) : path;
    m_id = fileIdOf(path);
    m_logId.reset();
    m_loss = FileLoss::None;
    m_journalsKept = false;
    m_journalsOwed = false;
    m_journalsLeftTold = false;
    m_foundJournal = QFileInfo::exists(journal("-wal"));
    m_look = how == OpenFlags::Look;
    m_wrote = false;
    bool listed = false;
    try {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, kConnectionBusyMs);
        // A look changes nothing, not even the journal mode.
        if (how != OpenFlags::Look) {
            applyPragmas();
            OpenFiles::add(m_file);
            listed = true;
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &Connection::onStatement, this);
            sqlite3_commit_hook(m_db, &Connection::beforeCommit, this);
            sqlite3_rollback_hook(m_db, &Connection::afterRollback, this);
            sqlite3_wal_hook(m_db, &Connection::afterLogWritten, this);
        }
        registerJetFunctions(m_db, this);
        if (how != OpenFlags::Look) {
            noteLog();
            if (!logHeldHere)
                flushOpenedLog();
        }
    } catch (...) {
        sqlite3_close(m_db);
        if (listed)
            OpenFiles::remove(m_file);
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
    // Sorting a long list spilled to a temporary file cost a third of the member list's refill.
    runSimple("PRAGMA temp_store=MEMORY");
}

void Connection::flushOpenedLog()
{
    // SQLite flushes the folder of a log it opens with the log's first flush, so that the log is
    // found after a crash: that would be the first save's, a third flush the desk waits for.
    // Made here as the log is opened (made, or left by a session that ended without closing),
    // the saves wait only for the log's own flushes.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods)
        return; // no log opened yet: its first save makes it and flushes the folder
    if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
        qCWarning(lcDb).noquote() << "the write-ahead log of" << m_path
                                  << "was not flushed as it was opened:"
                                  << QString::fromUtf8(sqlite3_errstr(rc));
}

int Connection::onStatement(unsigned, void* connection, void* statement, void*)
{
    auto* self = static_cast<Connection*>(connection);
    // Leaving the log's mode takes the file alone, which the copy's connection would refuse.
    if (self->m_checkpoint->running() && setsJournalMode(static_cast<sqlite3_stmt*>(statement)))
        self->m_checkpoint->wait();
    // BEGIN IMMEDIATE takes the write lock, which lets the check read on, and writes nothing.
    if (self->m_beginning) {
        self->m_changing = false;
        return 0;
    }
    const bool writes = !sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(statement));
    if (!writes)
        self->m_switchingMode = false;
    // Outside a transaction each statement is one of its own.
    const bool first = sqlite3_get_autocommit(self->m_db) || !self->m_changing;
    self->m_changing = sqlite3_get_autocommit(self->m_db) ? writes : self->m_changing || writes;
    if (!writes)
        return 0;
    // The connection changes its journal mode itself: its log and locks come or go meanwhile,
    // and the log is looked for again once a later statement starts.
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    self->m_switchingMode = sql && strcasestr(sql, "journal_mode");
    if (self->m_switchingMode)
        self->m_logId.reset();
    // Stopped before it writes a page (the commit would refuse it anyway, but a long statement
    // may spill pages into the journal first).
    if (first && self->fileMoved())
        sqlite3_interrupt(self->m_db);
    return 0;
}

int Connection::beforeCommit(void* connection)
{
    auto* self = static_cast<Connection*>(connection);
    // A transaction that only read (a check that the file can be written, updates that found
    // nothing to do) commits as it is.
    if (!std::exchange(self->m_changing, false))
        return 0;
    if (self->fileMoved())
        return 1;
    if (WriteGate::refusal(self->m_file))
        return 1; // rolled back; the statement raises the gate's refusal
    self->m_wrote = true;
    return 0;
}

void Connection::afterRollback(void* connection)
{
    static_cast<Connection*>(connection)->m_changing = false;
}

int Connection::afterLogWritten(void* connection, sqlite3* db, const char* name, int pages)
{
    auto* self = static_cast<Connection*>(connection);
    // An attached file's long log is copied in place, as SQLite would.
    if (std::strcmp(name, "main") != 0) {
        if (pages >= CheckpointApart::Pages)
            sqlite3_wal_checkpoint(db, name);
        return SQLITE_OK;
    }
    // Emptied, the log holds nothing that a kill could leave beside a file put at the path (an
    // older copy, another school's file); the commit waits only for its own flush of the log. A
    // file replaced while this commit ran has the journals taken away instead.
    if (!self->fileMoved())
        self->emptyLogApart();
    return SQLITE_OK;
}

int Connection::checkpointsApart()
{
    m_checkpoint->wait();
    return m_checkpoint->ended();
}

int Connection::checkpointsTried() const
{
    return m_checkpoint->ended();
}

void Connection::requireOpen(const QString& sql) const
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sql);
}

void Connection::runSimple(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw sqliteError(m_db, rc, msg, QString::fromUtf8(sql));
    }
}

bool Connection::fileMoved() const
{
    return fileLoss() != FileLoss::None;
}

Connection::FileLoss Connection::fileLoss() const
{
    if (m_loss == FileLoss::Replaced) {
        settleJournals(false);
        return m_loss;
    }
    if (!m_db || m_look)
        return m_loss;
    // A file deleted or copied over shows a lost hold first when its journals go before it (a
    // folder removed entry by entry): what is then found at the path names the loss.
    if (hasMoved(m_db, m_path, m_id)) {
        // The path is looked at first; where it leads to the file still, SQLite's name of it.
        std::optional<FileId> there = fileIdOf(m_path);
        if (there == m_id)
            there = fileIdOf(m_sqlitePath);
        m_atPath = there && there != m_id ? AtPath::AnotherFile : AtPath::Nothing;
        lose(FileLoss::Replaced);
        return m_loss;
    }
    if (m_loss != FileLoss::None)
        return m_loss;
    // The locks looked at are those of the log's mode.
    if (!m_id || m_switchingMode || !inWalMode())
        return m_loss;
    if (holdLost())
        lose(FileLoss::HoldLost);
    return m_loss;
}

QString Connection::lossText() const
{
    return m_loss == FileLoss::HoldLost ? holdLostText() : movedText(m_atPath);
}

bool Connection::journalsKept() const
{
    return m_journalsKept;
}

QString Connection::sqlitePath() const
{
    return m_sqlitePath;
}

QString Connection::journal(const char* ending) const
{
    return m_sqlitePath + QLatin1String(ending);
}

void Connection::lose(FileLoss why) const
{
    m_loss = why;
    noteMoved(m_db, lossText());
    WriteGate::refuseFrom(m_file, lossText());
    if (why == FileLoss::HoldLost) {
        // The journals at the path may be another program's now: they stay.
        qCWarning(lcDb).noquote() << "the locks on the database" << m_path
                                  << "or its journals were lost while it was open: nothing more "
                                     "is written to it";
        return;
    }
    qCWarning(lcDb).noquote() << "the database" << m_path
                              << (m_atPath == AtPath::Nothing
                                      ? "was moved or deleted while it was open (no file is at "
                                        "its path now): nothing more is written to it"
                                      : "was replaced while it was open (another file is at its "
                                        "path now): nothing more is written to it");
    // SQLite keeps them open and goes on with them unlinked; nothing more is written anyway.
    m_journalsOwed = true;
    settleJournals(false);
}

void Connection::settleJournals(bool closing) const
{
    if (!m_journalsOwed || !m_db)
        return;
    // The copy apart may hold open a log it found at the path since: once it has ended, what
    // this process holds open there is this connection's own.
    m_checkpoint->wait();
    // Another program that still has them open (its locks on the index) would go on with them
    // unlinked, and lose what it writes: they stay.
    const QString index = journal("-shm");
    if (heldOpenHere(index) && lockedByAnother(index)) {
        if (!m_journalsKept)
            qCWarning(lcDb).noquote() << "the journals of the database" << m_sqlitePath
                                      << "stay, as another program holds them";
        m_journalsKept = true;
        return;
    }
    const LogCopy copied = copyLogIntoFile();
    if (copied == LogCopy::NotNow)
        return;
    if (copied == LogCopy::Partly) {
        if (closing || !std::exchange(m_journalsLeftTold, true))
            qCWarning(lcDb).noquote()
                << "the write-ahead log of the database" << m_sqlitePath
                << "holds changes that could not be copied into the file it belongs to (a "
                   "reader holds them): it stays, with its index, at"
                << journal("-wal");
        return;
    }
    m_journalsOwed = false;
    // A link pointed elsewhere, or the file renamed away and back: SQLite's name leads to the
    // file, and they are its own.
    if (fileIdOf(m_sqlitePath) == m_id) {
        qCInfo(lcDb).noquote() << "the database" << m_sqlitePath
                               << "lies at that name: its log was copied into it, and its "
                                  "journals stay with it";
        return;
    }
    removeOwnJournals();
    qCWarning(lcDb).noquote() << "the journals of the database" << m_sqlitePath
                              << "were taken away, once its log was copied into the file";
}

Connection::LogCopy Connection::copyLogIntoFile() const
{
    // SQLite copies nothing while this connection reads or writes: a hook's caller, say.
    if (m_level > 0 || !sqlite3_get_autocommit(m_db))
        return LogCopy::NotNow;
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s)) {
        if (sqlite3_stmt_busy(s))
            return LogCopy::NotNow;
    }
    // Not waiting for anyone: a reader's part is copied another time.
    int inLog = 0;
    int inFile = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &inFile);
    if (rc == SQLITE_LOCKED || (rc & 0xff) == SQLITE_INTERRUPT)
        return LogCopy::NotNow;
    if (rc != SQLITE_OK) {
        qCWarning(lcDb).noquote() << "the write-ahead log of" << m_sqlitePath
                                  << "was not copied into the file:"
                                  << QString::fromUtf8(sqlite3_errmsg(m_db));
        return LogCopy::Partly;
    }
    // Out of the log's mode both are -1: nothing to copy.
    return inFile >= inLog ? LogCopy::Whole : LogCopy::Partly;
}

void Connection::noteLog() const
{
    if (m_id)
        m_logId = fileIdOf(journal("-wal"));
}

bool Connection::inWalMode() const
{
    if (!m_logId)
        noteLog();
    return m_logId.has_value();
}

bool Connection::holdLost() const
{
    return fileIdOf(journal("-wal")) != m_logId || holdOf(m_sqlitePath) == Hold::Lost;
}

void Connection::removeOwnJournals() const
{
    for (const char* ending : {"-wal", "-shm"}) {
        const QString named = journal(ending);
        if (fileIdOf(named) && heldOpenHere(named) && !QFile::remove(named))
            qCWarning(lcDb).noquote() << "could not remove" << named;
    }
}

void Connection::emptyLog()
{
    if (!m_db || m_look || m_level > 0 || fileMoved())
        return;
    emptyLogApart();
}

void Connection::emptyLogApart()
{
    m_checkpoint->start(m_path, m_id);
}

void Connection::refuseMoved() const
{
    if (fileMoved())
        throw DbError(lossText(), SQLITE_READONLY_DBMOVED);
}

void Connection::close()
{
    if (!m_db)
        return;
    m_checkpoint->wait();
    if (m_level > 0) {
        openTransactions() -= 1;
        m_level = 0;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_statements.clear();
    // Closed last, the connection would copy the journal into the file and delete it: a look
    // leaves it as it found it. (An empty one, which another connection may have just made,
    // holds nothing to copy.)
    if (m_foundJournal && !m_wrote && m_look && QFileInfo(journal("-wal")).size() > 0)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A file moved away is not written but by the copy of its log, and its journals went from
    // SQLite's name when the move was found (here at the latest), if they hold nothing more:
    // SQLite's own copy on closing would remove whatever log is at the name then.
    if (fileMoved()) {
        settleJournals(true);
        m_journalsOwed = false;
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    forgetMoved(m_db);
    sqlite3_close_v2(m_db);
    if (!m_look)
        OpenFiles::remove(m_file);
    m_db = nullptr;
    m_path.clear();
    m_file.clear();
    m_sqlitePath.clear();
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

std::optional<FileId> Connection::openedFile() const
{
    return m_id;
}

QString connectionStringFor(const QString& path)
{
    QString source = path;
    if (source.contains(QLatin1Char(';')) || source.contains(QLatin1Char('=')))
        source = QLatin1Char('"') + source + QLatin1Char('"');
    return QStringLiteral("Provider=Talvora.SQLite;Data Source=%1").arg(source);
}

QString Connection::connectionString() const
{
    return connectionStringFor(m_path);
}

Statement Connection::prepare(const QString& sqliteText)
{
    requireOpen(sqliteText);
    return Statement(m_db, sqliteText);
}

void Connection::checkFailureHook(const QString& sql)
{
    if (m_failCountdown <= 0)
        return;
    if (--m_failCountdown != 0)
        return;
    if (m_failCode == 0)
        throw DbError(QStringLiteral("Injected failure"), SQLITE_IOERR, sql);
    throw sqliteError(m_db, m_failCode, QString::fromUtf8(sqlite3_errstr(m_failCode)), sql);
}

void Connection::failStatement(int n, int sqliteCode)
{
    m_failCountdown = n;
    m_failCode = sqliteCode;
}

void Connection::clearFailure()
{
    m_failCountdown = 0;
}

void Connection::syncTransactionState()
{
    if (m_level > 0 && m_db && sqlite3_get_autocommit(m_db)) {
        qCWarning(lcDb) << "the database ended the transaction after an error";
        openTransactions() -= 1;
        m_level = 0;
    }
}

std::unique_ptr<Statement> Connection::takeStatement(const QString& sqliteText)
{
    if (std::optional<std::unique_ptr<Statement>> kept = m_statements.take(sqliteText))
        return std::move(*kept);
    requireOpen(sqliteText);
    return std::make_unique<Statement>(m_db, sqliteText);
}

void Connection::keepStatement(std::unique_ptr<Statement> statement)
{
    if (!m_db) // closed meanwhile
        return;
    // A reset statement holds no lock and no bound value.
    statement->reset();
    const QString text = statement->sql();
    m_statements.insert(text, std::move(statement));
}

qint64 Connection::createTableAs(const QString& target, const QString& select,
                                 const QVariantList& params)
{
    runStatement(QStringLiteral("CREATE TABLE %1 AS %2").arg(target, select), params);
    Statement count(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(target));
    return count.step() ? count.columnValue(0).toLongLong() : 0;
}

qint64 Connection::createTableAsWith(const QString& file, const QString& alias,
                                     const QString& target, const QString& select,
                                     const QVariantList& params)
{
    if (file.isEmpty())
        return createTableAs(target, select, params);
    attachUnchecked(file, alias);
    qint64 rows = 0;
    try {
        rows = createTableAs(target, select, params);
    } catch (...) {
        detachQuietly(alias);
        throw;
    }
    detach(alias);
    return rows;
}

qint64 Connection::runStatement(const QString& sqliteText, const QVariantList& params)
{
    try {
        CachedStatement stmt(*this, sqliteText);
        stmt->bindAll(params);
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        qint64 changed = 0;
        const auto settle = [this, before, &changed](bool stepped) {
            if (!stepped) {
                syncTransactionState();
                return;
            }
            // sqlite3_changes64 keeps the count of the last INSERT/UPDATE/DELETE; a statement
            // that changed nothing (a SELECT, DDL, an UPDATE matching no row) must report 0.
            changed = sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes64(m_db);
        };
        const auto stepAll = [&stmt] {
            while (stmt->step()) {
            }
        };
        // A write outside a transaction commits within its step.
        if (sqlite3_get_autocommit(m_db) && !sqlite3_stmt_readonly(stmt->handle())) {
            DiskWait::run(stepAll, settle);
        } else {
            stepAll();
            settle(true);
        }
        return changed;
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
}

qint64 Connection::execute(const QString& jetSql, const QVariantList& params)
{
    requireOpen(jetSql);
    const std::shared_ptr<const RewrittenStatement> statement = JetRewriter::rewrite(jetSql);
    switch (statement->kind) {
    case RewrittenStatement::Kind::SelectIntoFile:
        return selectIntoFile(jetSql, *statement, params);
    case RewrittenStatement::Kind::SelectIntoMain:
        return selectIntoMain(jetSql, *statement, params);
    case RewrittenStatement::Kind::SelectIntoFormat:
        return selectIntoFormat(jetSql, *statement, params);
    case RewrittenStatement::Kind::Plain:
        break;
    }
    checkFailureHook(jetSql);
    return runStatement(statement->sql, params);
}

qint64 Connection::selectIntoFile(const QString& jetSql, const RewrittenStatement& statement,
                                  const QVariantList& params)
{
    if (m_level > 0)
        throw DbError(QStringLiteral("Rows cannot be copied into another database while a "
                                     "transaction is open"),
                      SQLITE_MISUSE, jetSql);
    // ATTACH would create a missing file; the target must have been made first.
    if (!statement.intoFile.isEmpty() && !QFileInfo::exists(statement.intoFile))
        throw missingFile(statement.intoFile, jetSql);
    checkFailureHook(jetSql);
    const QString alias = QString::fromLatin1(RewrittenStatement::kIntoAlias);
    const QString target = alias + QLatin1Char('.') + quoteIdentifier(statement.intoTable);
    return createTableAsWith(statement.intoFile, alias, target, statement.sql, params);
}

qint64 Connection::selectIntoMain(const QString& jetSql, const RewrittenStatement& statement,
                                  const QVariantList& params)
{
    const bool attaching = !statement.sourceFile.isEmpty();
    if (attaching && m_level > 0)
        throw DbError(QStringLiteral("Another database cannot be read while a transaction is "
                                     "open"),
                      SQLITE_MISUSE, jetSql);
    // ATTACH would create a missing file; reading one that is not there is an error.
    if (attaching && !QFileInfo::exists(statement.sourceFile))
        throw missingFile(statement.sourceFile, jetSql);
    checkFailureHook(jetSql);
    const QString alias = QString::fromLatin1(RewrittenStatement::kSourceAlias);
    const QString target = QStringLiteral("main.") + quoteIdentifier(statement.intoTable);
    return createTableAsWith(statement.sourceFile, alias, target, statement.sql, params);
}

qint64 Connection::selectIntoFormat(const QString& jetSql, const RewrittenStatement& statement,
                                    const QVariantList& params)
{
    const IntoWriter writer = intoWriter(statement.intoFormat);
    if (!writer)
        throw DbError(
            QStringLiteral("Rows cannot be written as %1 files.").arg(statement.intoFormat),
            SQLITE_ERROR, jetSql);
    // Opening the rows counts against the failure hook.
    std::unique_ptr<Recordset> rows = std::make_unique<Recordset>(
        *this, Recordset::OpenRequest{statement.sql, params, CursorMode::ReadOnly, true});
    const qint64 count = rows->recordCount();
    writer(statement.intoFile, statement.intoTable, *rows);
    return count;
}

qint64 Connection::execNative(const QString& sql, const QVariantList& params)
{
    requireOpen(sql);
    checkFailureHook(sql);
    return runStatement(sql, params);
}

void Connection::execScript(const QString& sql)
{
    requireOpen(sql);
    checkFailureHook(sql);
    try {
        runSimple(sql.toUtf8().constData());
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
}

QVariant Connection::scalarNative(const QString& sql, const QVariantList& params)
{
    requireOpen(sql);
    checkFailureHook(sql);
    try {
        Statement stmt = prepare(sql);
        stmt.bindAll(params);
        if (stmt.step() && stmt.columnCount() > 0)
            return stmt.columnValue(0);
        return {};
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
}

std::unique_ptr<Recordset> Connection::openRecordset(const QString& jetSql,
                                                     const QVariantList& params, CursorMode mode)
{
    requireOpen(jetSql);
    return std::make_unique<Recordset>(*this, Recordset::OpenRequest{jetSql, params, mode, false});
}

std::unique_ptr<Recordset> Connection::openNative(const QString& sql, const QVariantList& params,
                                                  CursorMode mode)
{
    requireOpen(sql);
    return std::make_unique<Recordset>(*this, Recordset::OpenRequest{sql, params, mode, true});
}

int Connection::beginTrans()
{
    requireOpen();
    syncTransactionState();
    try {
        if (m_level == 0) {
            refuseMoved();
            const QScopedValueRollback beginning(m_beginning, true);
            runSimple("BEGIN IMMEDIATE");
            openTransactions() += 1;
        } else {
            runSimple(QByteArray("SAVEPOINT t" + QByteArray::number(m_level + 1)).constData());
        }
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
    return ++m_level;
}

void Connection::commitTrans()
{
    syncTransactionState();
    if (m_level <= 0)
        throw DbError(QStringLiteral("No transaction is active."), SQLITE_MISUSE);
    try {
        if (m_level == 1) {
            DiskWait::run([this] { runSimple("COMMIT"); },
                          [this](bool committed) {
                              // A failed COMMIT normally leaves the transaction open, to be
                              // rolled back.
                              if (!committed) {
                                  syncTransactionState();
                                  return;
                              }
                              openTransactions() -= 1;
                              --m_level;
                          });
            return;
        }
        runSimple(QByteArray("RELEASE t" + QByteArray::number(m_level)).constData());
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
    --m_level;
}

void Connection::rollbackTrans()
{
    syncTransactionState();
    if (m_level <= 0)
        throw DbError(QStringLiteral("No transaction is active."), SQLITE_MISUSE);
    try {
        if (m_level == 1) {
            runSimple("ROLLBACK");
            openTransactions() -= 1;
        } else {
            const QByteArray name = "t" + QByteArray::number(m_level);
            runSimple(("ROLLBACK TO " + name).constData());
            runSimple(("RELEASE " + name).constData());
        }
    } catch (const DbError&) {
        syncTransactionState();
        throw;
    }
    --m_level;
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
    requireOpen();
    // DETACH fails while a transaction uses the attached file, which would leave it attached.
    if (m_level > 0)
        throw DbError(
            QStringLiteral("Another database cannot be attached while a transaction is open"),
            SQLITE_MISUSE);
    attachUnchecked(path, alias);
}

void Connection::detach(const QString& alias)
{
    requireOpen();
    runStatement(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)), {});
}

void Connection::attachUnchecked(const QString& path, const QString& alias)
{
    runStatement(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias)), {path});
}

void Connection::detachQuietly(const QString& alias)
{
    try {
        detach(alias);
    } catch (const DbError& e) {
        qCWarning(lcDb) << "detaching" << alias << "failed:" << e.message();
    }
}

std::unique_ptr<Connection> openAux(const Connection& main)
{
    // The file now at the path is not the one the program opened: it is not touched.
    if (main.fileMoved())
        throw DbError(main.lossText(), SQLITE_READONLY_DBMOVED);
    auto aux = std::make_unique<Connection>();
    aux->open(main.path(), false);
    return aux;
}

} // namespace Db
