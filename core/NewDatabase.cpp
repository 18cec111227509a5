#include "core/NewDatabase.h"

#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A row inserted without its key gets "<site code>.<id>" at once, as insertkeyed and the bulk
// fills would give it; rows inserted with a key, and rows without a site code, are left alone.
// Every table with a site code and an id is keyed: by its column k, else by the one column of
// its own unique key index (metak, linkk, ...). Names come from the schema just created.
void addKeyFillTriggers(Db::Connection& conn)
{
    auto tables = conn.openNative(QStringLiteral(
        "select t.name, coalesce("
        " (select c.name from pragma_table_info(t.name) c where lower(c.name) = 'k'),"
        " (select i.name from pragma_index_list(t.name) l join pragma_index_info(l.name) i"
        "  where l.[unique] and not l.partial and lower(i.name) like '%k'"
        "  and (select count(*) from pragma_index_info(l.name)) = 1)) "
        "from sqlite_master t where t.type = 'table' and t.name not like 'sqlite%' "
        "and exists (select 1 from pragma_table_info(t.name) c where lower(c.name) = 'db') "
        "and exists (select 1 from pragma_table_info(t.name) c where lower(c.name) = 'id')"));
    for (; !tables->eof(); tables->moveNext()) {
        if (tables->value(1).isNull())
            continue;
        const QString name = tables->value(0).toString();
        const QString table = quoted(name);
        const QString key = quoted(tables->value(1).toString());
        conn.execNative(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 "
                                       "WHEN NEW.%3 IS NULL AND NEW.\"db\" IS NOT NULL BEGIN "
                                       "UPDATE %2 SET %3 = NEW.\"db\" || '.' || NEW.\"id\" "
                                       "WHERE \"id\" = NEW.\"id\"; END")
                            .arg(quoted(name + QStringLiteral("_keyfill")), table, key));
    }
}

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// A new empty file of its own beside `path`; its name, or empty when the folder refuses it.
QString reserveTemporaryFile(const QString& path)
{
    QTemporaryFile file(path + QStringLiteral(".new-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw Db::DbError(
            QStringLiteral("Could not create the database '%1': %2").arg(path, file.errorString()));
    return file.fileName();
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
    if (QFileInfo::exists(path) || !createUnlessExists(path, siteCode))
        throw Db::DbError(QStringLiteral("The database file '%1' already exists").arg(path));
}

bool createUnlessExists(const QString& path, const QString& siteCode)
{
    if (QFileInfo::exists(path))
        return false;
    initSchemaResource();
    QStringList schema{readScript(QStringLiteral("tables.sql"))};
    // Saved queries come in files of their own ("views*.sql"), run in name order.
    const QStringList viewFiles =
        QDir(QStringLiteral(":/schema"))
            .entryList({QStringLiteral("views*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : viewFiles)
        schema << readScript(name);
    // Stored money, grades and stock figures, kept by triggers that read the saved queries.
    schema << readScript(QStringLiteral("member_money.sql"));
    schema << readScript(QStringLiteral("member_grade.sql"));
    schema << readScript(QStringLiteral("item_stock.sql"));
    const QString seed = readScript(QStringLiteral("seed.sql"));
    const QString site = siteCode.isEmpty() ? generateSiteCode() : siteCode;
    // Another copy may be creating the same file at this moment: each builds its own and only
    // a finished file is moved into place, so nobody ever opens or removes a half-made one.
    const QString building = reserveTemporaryFile(path);
    try {
        Db::Connection conn;
        conn.open(building);
        Db::Transaction tx(conn);
        for (const QString& script : schema)
            conn.execScript(script);
        addKeyFillTriggers(conn);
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
        removeDatabaseFiles(building);
        throw;
    }
    // link() fails when the name is taken, where a rename would replace the other's file.
    const int linked =
        ::link(QFile::encodeName(building).constData(), QFile::encodeName(path).constData());
    const int linkError = errno;
    if (linked != 0 && linkError != EEXIST && QFile::rename(building, path))
        return true; // a disk without hard links; Qt's rename never replaces a file
    removeDatabaseFiles(building);
    if (linked == 0)
        return true;
    if (linkError == EEXIST || QFileInfo::exists(path))
        return false;
    throw Db::DbError(QStringLiteral("Could not create the database '%1': %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(linkError))));
}

} // namespace NewDatabase
