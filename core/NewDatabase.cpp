#include "core/NewDatabase.h"

#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

// The resources of a static library must be pulled in by name.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace NewDatabase {
namespace {

QString readScript(const QString& name)
{
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Db::DbError(QStringLiteral("The database schema '%1' is missing").arg(name));
    return QString::fromUtf8(file.readAll());
}

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QString generateSiteCode()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    auto* random = QRandomGenerator::system();
    QString code(1, QLatin1Char(letters[random->bounded(int(sizeof letters - 1))]));
    while (code.size() < 6)
        code += QLatin1Char(alphabet[random->bounded(int(sizeof alphabet - 1))]);
    return code;
}

void create(const QString& path, const QString& siteCode)
{
    if (QFileInfo::exists(path))
        throw Db::DbError(QStringLiteral("The database file '%1' already exists").arg(path));
    initSchemaResource();
    QStringList schema{readScript(QStringLiteral("tables.sql")),
                       readScript(QStringLiteral("keyfill.sql"))};
    // Saved queries come in files of their own ("views*.sql"), run in name order.
    const QStringList viewFiles =
        QDir(QStringLiteral(":/schema"))
            .entryList({QStringLiteral("views*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : viewFiles)
        schema << readScript(name);
    const QString seed = readScript(QStringLiteral("seed.sql"));
    const QString site = siteCode.isEmpty() ? generateSiteCode() : siteCode;
    try {
        Db::Connection conn;
        conn.open(path);
        Db::Transaction tx(conn);
        for (const QString& script : schema)
            conn.execScript(script);
        // The seed's keyed rows read the site code from here.
        conn.execNative(QStringLiteral("INSERT INTO [System Variables] ([Variable], [Value]) "
                                       "VALUES ('Site Code', ?1)"),
                        {site});
        conn.execScript(seed);
        conn.execNative(QStringLiteral("UPDATE [member generation] SET [last] = ?1"),
                        {Clock::now()});
        tx.commit();
        conn.close();
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

} // namespace NewDatabase
