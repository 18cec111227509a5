// A test with its own school database: a copy of one made from the schema files once per test
// program, opened as the program's connection (DBCalls::gConn) with the site code "HQ", and a
// settings store of its own in the test's home folder.
#pragma once

#include "tests/support/TalvoraTest.h"

namespace Db {
class Connection;
}

class SchemaTest : public TalvoraTest
{
public:
    // The database every test starts from, made on first use; never opened by the tests.
    static QString templatePath();
    // Points the settings store at a folder of this test's own.
    static void isolateSettings(const QString& folder);

protected:
    void SetUp() override;

    // What the next login of the program starts from: closedb, then this test's database opened
    // again with the site code, and the user logged in.
    void newSession(const QString& user);

    // The program's connection on this test's database (hides TalvoraTest::db).
    Db::Connection& db();
    static QString siteCode() { return QStringLiteral("HQ"); }
    QString databasePath() const { return homeFile(QStringLiteral("data.kvd")); }

private:
    void openSession();
};
