// The database connection: one SQLite file, Jet SQL rewritten on the way in, nested transactions
// through savepoints, and a test hook that makes a chosen statement fail. No SQLite type leaks out
// of this header.
#pragma once

#include "platform/db/LruCache.h"
#include "platform/db/MovedFile.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace Db {

class CachedStatement;
class CheckpointApart;
class Recordset;
class Statement;
struct RewrittenStatement;

// How a recordset may be changed: a read-only snapshot, immediate AddNew/Update/Delete, or
// changes held until updateBatch().
enum class CursorMode
{
    ReadOnly,
    Immediate,
    Batch
};

class Connection
{
public:
    Connection();
    ~Connection(); // rolls back an open transaction, then closes
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens a file by path, or by a connection string "Provider=...;Data Source=<path>;...".
    // WAL, synchronous=FULL, foreign keys off (the schema declares none that hold), busy timeout
    // 5000 ms, Jet functions registered. createIfMissing=false raises when the file does not exist.
    void open(const QString& pathOrConnectionString, bool createIfMissing = true);
    // An existing file opened with its journal mode left as it is and nothing written: a look
    // at what a file is before anything changes it. (Read-only opening is avoided on purpose:
    // it would leave the journal files of a WAL database behind.)
    void openToLook(const QString& path);
    // Rolls back an open transaction, then closes. A file moved away (Db::hasMoved) has its log
    // copied into it through this connection first, and the journals at SQLite's name of it are
    // removed once they hold nothing that is not in the file, so that a file now there reads as
    // it was put there.
    void close();
    bool isOpen() const;
    // Why the connection may no longer write its file. Replaced: the path no longer names the
    // file it holds (moved, renamed over, deleted; atPath() says what it names); the log is
    // copied into the file the connection holds, wherever that lies now, and the journals this
    // program kept at SQLite's name of the file are taken away at once if that name no longer
    // leads to the file (a kill later must not leave them beside a file now there), unless they
    // still hold changes the copy could not bring into the file (a reader holds them; tried
    // again later, at the close at the latest). What is written into the file in place is not
    // guessed at: no look tells a copy over the file from another SQLite program's work in every
    // case. HoldLost: this process lost
    // its locks on the file or its journals (another descriptor of it closed, or another program
    // deleted them), so that another program may have written it since without this connection
    // knowing. Once lost, every write is refused with lossText(). Cheap enough to ask every few
    // seconds: it opens nothing.
    enum class FileLoss
    {
        None,
        Replaced,
        HoldLost
    };
    FileLoss fileLoss() const;
    // Whether the connection may no longer write its file, for either reason.
    bool fileMoved() const;
    // What a write refused for that reason says.
    QString lossText() const;
    // What the path named when the file was found Replaced.
    AtPath atPath() const { return m_atPath; }
    // The file replaced, its journals were left beside the path: another program still holds
    // them open.
    bool journalsKept() const;
    // Has the write-ahead log copied into the file and emptied on a thread of its own, so that a
    // log left behind by a kill holds nothing to apply to a file put at the path meanwhile. A
    // commit asks for it itself; this is for one whose copy could not empty the log because a
    // reader held it. Nothing while a transaction is open, or once the file has moved.
    void emptyLog();
    QString path() const;
    // The file as SQLite names it, every link on the path resolved: its journals are this name
    // with "-wal" and "-shm".
    QString sqlitePath() const;
    // The file as it was when opened: what a connection of another thread checks before it
    // reads the file at the path.
    std::optional<FileId> openedFile() const;
    // "Provider=Talvora.SQLite;Data Source=<path>" (the path quoted when it holds ';' or '='),
    // which open() accepts again.
    QString connectionString() const;

    // --- Jet path: text as the program's modules write it, rewritten before it runs. -------
    // Returns the rows affected (matched rows for UPDATE, changed or not; 0 for statements that
    // change nothing). SELECT ... INTO ... IN '<file>' and SELECT ... INTO t FROM [<file>].[table]
    // refuse to run inside a transaction, because the file could not be detached again; their
    // result is the number of rows copied.
    qint64 execute(const QString& jetSql, const QVariantList& params = {});
    std::unique_ptr<Recordset> openRecordset(const QString& jetSql, const QVariantList& params = {},
                                             CursorMode mode = CursorMode::ReadOnly);

    // --- Native path: the project's own SQLite text, never rewritten. ----------------------
    qint64 execNative(const QString& sql, const QVariantList& params = {});
    // Several statements separated by ';' (schema scripts). No parameters.
    void execScript(const QString& sql);
    std::unique_ptr<Recordset> openNative(const QString& sql, const QVariantList& params = {},
                                          CursorMode mode = CursorMode::ReadOnly);
    // First column of the first row, or Null when there is no row.
    QVariant scalarNative(const QString& sql, const QVariantList& params = {});

    // --- Transactions: level 1 is BEGIN IMMEDIATE, deeper levels are savepoints. -----------
    int beginTrans(); // returns the new level
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const { return m_level; }
    bool inTransaction() const { return m_level > 0; }

    // The id of the last row inserted on this connection (@@IDENTITY in Jet SQL).
    qint64 lastIdentity() const;

    // --- Parameters of saved parameter queries, read by jetparam('<name>') in views. -------
    void setParameter(const QString& name, const QVariant& value);
    void clearParameters();
    std::optional<QVariant> parameter(const QString& name) const;

    // --- Other database files (not while a transaction is open). ------------------------
    void attach(const QString& path, const QString& alias);
    void detach(const QString& alias);

    // How many times the write-ahead log has been copied into the file apart, once the copy
    // running or asked for, if any, has ended: for tests.
    int checkpointsApart();
    // The same without waiting: for tests.
    int checkpointsTried() const;

    // --- Test hook: the n-th statement run from now on (1 = the next) fails with DbError. --
    // With an SQLite result code, it fails as SQLite fails with that code (its own text, told
    // as any failure of that code is told); without, with "Injected failure".
    void failStatement(int n, int sqliteCode = 0);
    void clearFailure();

    // For the database layer only.
    sqlite3* handle() const { return m_db; }
    Statement prepare(const QString& sqliteText);
    // The same text is prepared once and kept for the next time it runs (recordsets reopened,
    // rows written one by one); the least recently used statement goes when the cache is full.
    std::unique_ptr<Statement> takeStatement(const QString& sqliteText);
    void keepStatement(std::unique_ptr<Statement> statement);
    // Counts a statement against the failure hook; raises when it is the one to fail.
    void checkFailureHook(const QString& sql);
    // Call after any failed statement: SQLite ends the whole transaction itself after some
    // errors (disk full, I/O error, out of memory, busy, interrupt, RAISE(ROLLBACK)), and the
    // level must follow it.
    void syncTransactionState();

private:
    enum class OpenFlags
    {
        Create,
        Existing,
        Look
    };
    void openWith(const QString& pathOrConnectionString, OpenFlags how);
    void requireOpen(const QString& sql = {}) const;
    void applyPragmas();
    // The log SQLite has opened flushed with its folder, which its first flush would add.
    void flushOpenedLog();
    // SQLite's hooks (the connection uses them itself): a statement that may change the file
    // is noted as it starts, and a transaction that ran one asks the file's write gate before it
    // commits.
    static int onStatement(unsigned type, void* connection, void* statement, void* text);
    static int beforeCommit(void* connection);
    static void afterRollback(void* connection);
    // A commit has the write-ahead log copied into the file and emptied apart.
    static int afterLogWritten(void* connection, sqlite3* db, const char* name, int pages);
    // Raises the refusal when the file has moved away.
    void refuseMoved() const;
    // From now on nothing is written, for `why`.
    void lose(FileLoss why) const;
    // The locks this process held on the file, or the log beside it, gone.
    bool holdLost() const;
    // Which log lies beside the file once it is in WAL mode.
    void noteLog() const;
    // The journal of the file with `ending`, as SQLite names it.
    QString journal(const char* ending) const;
    // Whether a log of WAL mode lies beside the file.
    bool inWalMode() const;
    // Once the file is replaced: its log copied into the file this connection holds, then the
    // journals at SQLite's name of the file taken away (removeOwnJournals), unless another
    // process holds them, the copy could not empty the log, or the name leads to the file
    // again. Left owed while a statement runs (SQLite copies nothing then) or the log holds
    // what could not be copied, and tried again by the next look and by the close.
    void settleJournals(bool closing) const;
    enum class LogCopy
    {
        Whole,  // every frame of the log is in the file
        Partly, // a reader, or an error, kept part of it out
        NotNow, // a statement or transaction of this connection runs
    };
    // Copies the log into the file through this connection's own descriptors, which hold the
    // file it opened wherever it lies now.
    LogCopy copyLogIntoFile() const;
    // Removes the -wal and -shm at the path that this process holds open: the journals of the
    // file this connection holds, never one another program made for a file now there.
    void removeOwnJournals() const;
    // The copy and emptying of the log, on the thread of m_checkpoint; it never waits for another
    // reader.
    void emptyLogApart();
    void runSimple(const char* sql);
    // Runs one statement to its end; the rows it changed, or 0 when it changed none.
    qint64 runStatement(const QString& sqliteText, const QVariantList& params);
    // Copies the rows of `select` into a new table; returns how many it holds.
    qint64 createTableAs(const QString& target, const QString& select, const QVariantList& params);
    // The same with `file` attached as `alias` while it runs (none when `file` is empty).
    qint64 createTableAsWith(const QString& file, const QString& alias, const QString& target,
                             const QString& select, const QVariantList& params);
    qint64 selectIntoFile(const QString& jetSql, const RewrittenStatement& statement,
                          const QVariantList& params);
    qint64 selectIntoMain(const QString& jetSql, const RewrittenStatement& statement,
                          const QVariantList& params);
    qint64 selectIntoFormat(const QString& jetSql, const RewrittenStatement& statement,
                            const QVariantList& params);
    void attachUnchecked(const QString& path, const QString& alias);
    void detachQuietly(const QString& alias);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_file;               // canonical, for the write gate; empty for no file
    QString m_sqlitePath;         // as SQLite names it
    bool m_look = false;          // openToLook
    bool m_foundJournal = false;  // a WAL journal lay beside the file when it was opened
    bool m_wrote = false;         // a change of this connection has committed
    bool m_changing = false;      // the transaction running now ran a statement that may write
    bool m_switchingMode = false; // the statement running sets the journal mode
    bool m_beginning = false;     // BEGIN IMMEDIATE runs
    std::optional<FileId> m_id;   // of the file when it was opened
    mutable std::optional<FileId> m_logId; // of its write-ahead log, once it is in WAL mode
    mutable FileLoss m_loss = FileLoss::None;
    mutable bool m_journalsKept = false;
    mutable bool m_journalsOwed = false; // replaced: its journals still lie at SQLite's name
    mutable bool m_journalsLeftTold = false;
    mutable AtPath m_atPath = AtPath::AnotherFile;
    int m_level = 0;
    int m_failCountdown = 0;
    int m_failCode = 0;
    QHash<QString, QVariant> m_parameters;             // keys lower-cased
    LruCache<std::unique_ptr<Statement>> m_statements; // sized in the constructor
    std::unique_ptr<CheckpointApart> m_checkpoint;
};

// "Provider=Talvora.SQLite;Data Source=<path>" (the path quoted when it holds ';' or '='), which
// Connection::open() accepts.
QString connectionStringFor(const QString& path);

// A second connection on the file of `main` (its own transactions, the same WAL and busy
// timeout), for work that must commit apart from what the main connection holds.
std::unique_ptr<Connection> openAux(const Connection& main);

// True while a connection used on this thread holds a transaction: background writers (scans,
// end-of-day jobs) wait for their next tick, and no modal question is asked meanwhile.
bool inTransaction();

} // namespace Db
