#include "platform/db/SqliteError.h"

#include "platform/db/WriteGate.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace Db {

QString damagedText(const QString& path, const QString& what)
{
    return QStringLiteral("The database '%1' is damaged: %2. Close Talvora and restore a copy of "
                          "the database made before the damage, then start Talvora again.")
        .arg(QDir::toNativeSeparators(path), what);
}

bool isDamaged(const DbError& error)
{
    const int primary = error.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

DbError sqliteError(sqlite3* db, int code, const QString& message, const QString& sql)
{
    if (code == SQLITE_CONSTRAINT_COMMITHOOK && db) {
        // Only the write gate turns a commit back.
        const char* file = sqlite3_db_filename(db, "main");
        const QString path = file ? QString::fromUtf8(file) : QString();
        const std::optional<QString> why = WriteGate::refusal(QFileInfo(path).canonicalFilePath());
        return DbError(why.value_or(QStringLiteral("Talvora wrote nothing to the database '%1': "
                                                   "it was closed before its check had ended.")
                                        .arg(QDir::toNativeSeparators(path))),
                       code, sql);
    }
    const DbError plain(message, code, sql);
    if (!isDamaged(plain) || !db)
        return plain;
    const char* file = sqlite3_db_filename(db, "main");
    return DbError(damagedText(file ? QString::fromUtf8(file) : QString(), message), code, sql);
}

} // namespace Db
