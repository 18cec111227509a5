#include "platform/db/SqliteError.h"

#include <QDir>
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
    const DbError plain(message, code, sql);
    if (!isDamaged(plain) || !db)
        return plain;
    const char* file = sqlite3_db_filename(db, "main");
    return DbError(damagedText(file ? QString::fromUtf8(file) : QString(), message), code, sql);
}

} // namespace Db
