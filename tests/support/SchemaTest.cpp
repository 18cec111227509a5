/*
 * Gives each test a fresh copy of a database that is built once per process. The settings are
 * redirected before the file is copied and opened, so that the session starts with the test's own
 * store.
 */
#include "tests/support/SchemaTest.h"

#include "core/DBCalls.h"
#include "core/NewDatabase.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

QString SchemaTest::templatePath()
{
    static QTemporaryDir folder;
    // Built by the first caller; the folder is static too, so the template lasts until the program
    // ends.
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("template.kvd"));
        NewDatabase::create(file, siteCode());
        return file;
    }();
    return path;
}

void SchemaTest::isolateSettings(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void SchemaTest::SetUp()
{
    TalvoraTest::SetUp();
    isolateSettings(homeFile(QStringLiteral("config")));
    ASSERT_TRUE(QFile::copy(templatePath(), databasePath()));
    // A copy takes over its source's permissions, so the owner's right to write is set explicitly.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    openSession();
}

void SchemaTest::openSession()
{
    DBCalls::gConn().open(databasePath(), false);
    DBCalls::setDB(siteCode());
}

void SchemaTest::newSession(const QString& user)
{
    // The same global connection is reused, so it is closed before being opened again.
    DBCalls::closedb();
    openSession();
    Routines::setUser(user);
}

Db::Connection& SchemaTest::db()
{
    return DBCalls::gConn();
}
