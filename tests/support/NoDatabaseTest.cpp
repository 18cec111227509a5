/*
 * Makes a database file for a test by copying the template and running optional SQL on the copy.
 */
#include "tests/support/NoDatabaseTest.h"

#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QFile>

void NoDatabaseTest::prepareDatabase(const QString& path, const QString& sql)
{
    // QFile::copy() does not overwrite, so `path` must not exist yet.
    ASSERT_TRUE(QFile::copy(SchemaTest::templatePath(), path));
    // The copy takes over the template's permissions, which may not allow writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Db::Connection conn;
    conn.open(path, false);
    if (!sql.isEmpty())
        conn.execScript(sql);
}
