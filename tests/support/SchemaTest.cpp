#include "tests/support/SchemaTest.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/NewDatabase.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

QString SchemaTest::templatePath()
{
    static QTemporaryDir folder;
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
    DBCalls::reset();
    DataLinks::reset();
    Routines::setUser(QString());
    ASSERT_TRUE(QFile::copy(templatePath(), databasePath()));
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    DBCalls::gConn().open(databasePath(), false);
    DBCalls::setDB(siteCode());
}

void SchemaTest::TearDown()
{
    DataLinks::reset();
    DBCalls::reset();
    Routines::setUser(QString());
    TalvoraTest::TearDown();
}

Db::Connection& SchemaTest::db()
{
    return DBCalls::gConn();
}
