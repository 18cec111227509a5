// The school's file reached by each kind of path staff set up: the file itself, a link to it
// (absolute or relative), the file in a linked folder. SQLite names the journals after the file
// the path leads to; the connection and its lock look name them the same. Each path saves beside
// another SQLite program, and a copy put in the file's place is still found through it.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/HeldLocks.h"
#include "platform/db/MovedFile.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

namespace {

struct SchoolPath
{
    const char* name;
    // Sets up, in `folder`, a path that leads to `real` (folder/real/data.kvd); returns it.
    std::function<QString(const QString& folder)> make;
};

const SchoolPath kSchoolPaths[] = {
    {"the file itself",
     [](const QString& folder) { return folder + QStringLiteral("/real/data.kvd"); }},
    {"an absolute link to it",
     [](const QString& folder) {
         const QString link = folder + QStringLiteral("/home/data.kvd");
         QFile::link(folder + QStringLiteral("/real/data.kvd"), link);
         return link;
     }},
    {"a relative link to it",
     [](const QString& folder) {
         const QString link = folder + QStringLiteral("/home/school.kvd");
         const QByteArray target = "../real/data.kvd";
         EXPECT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0);
         return link;
     }},
    {"the file in a linked folder",
     [](const QString& folder) {
         QFile::link(folder + QStringLiteral("/real"), folder + QStringLiteral("/home/linked"));
         return folder + QStringLiteral("/home/linked/data.kvd");
     }},
};

class SchoolFilePathsTest : public TalvoraTest
{
protected:
    // A folder with the school in real/, an empty home/, and an older copy beside them.
    QString schoolFolder(int index) const
    {
        const QString folder = homeFile(QStringLiteral("case%1").arg(index));
        QDir().mkpath(folder + QStringLiteral("/real"));
        QDir().mkpath(folder + QStringLiteral("/home"));
        const QString real = folder + QStringLiteral("/real/data.kvd");
        {
            Db::Connection made;
            made.open(real);
            made.execScript(QStringLiteral("CREATE TABLE m (given TEXT); INSERT INTO m VALUES "
                                           "('Pat'); CREATE TABLE o (v TEXT);"));
        }
        QFile::copy(real, folder + QStringLiteral("/older.kvd"));
        return folder;
    }
};

TEST_F(SchoolFilePathsTest, EveryPathSavesBesideAnotherProgramAndACopyPutInItsPlaceIsFound)
{
    int index = 0;
    for (const SchoolPath& c : kSchoolPaths) {
        SCOPED_TRACE(c.name);
        const QString folder = schoolFolder(index++);
        const QString real = folder + QStringLiteral("/real/data.kvd");
        const QString path = c.make(folder);

        Db::Connection conn;
        conn.open(path, false);
        EXPECT_EQ(conn.sqlitePath(), QFileInfo(real).canonicalFilePath());
        {
            OtherSqlite other(real);
            for (int round = 0; round < 3; ++round) {
                conn.execNative(QStringLiteral("UPDATE m SET given = ?"),
                                {QStringLiteral("round %1").arg(round)});
                other.run(QStringLiteral("insert into o values ('other'); "
                                         "pragma wal_checkpoint(PASSIVE);"));
                EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
                EXPECT_EQ(Db::holdOf(conn.sqlitePath()), Db::Hold::Held);
            }
        }
        conn.close();
        EXPECT_EQ(outsideSql(real, QStringLiteral("select given || '|' || (select count(*) "
                                                  "from o) from m")),
                  QStringLiteral("round 2|3"));

        conn.open(path, false);
        conn.execNative(QStringLiteral("UPDATE m SET given = 'Session'"));
        conn.checkpointsApart();
        renameOver(folder + QStringLiteral("/older.kvd"), real);
        EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
        // Its journals, beside the file the path leads to, went with the loss.
        EXPECT_FALSE(QFile::exists(real + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(real + QStringLiteral("-shm")));
        conn.close();
        EXPECT_EQ(outsideSql(real, QStringLiteral("select given || '|' || (select count(*) "
                                                  "from o) from m")),
                  QStringLiteral("Pat|0"));
    }
}

// A copy put in the file's place while another program still has it open: the journals are that
// program's too, and stay; the connection writes nothing and says why.
TEST_F(SchoolFilePathsTest, JournalsAnotherProgramHoldsStayWhenTheFileIsReplaced)
{
    const QString folder = schoolFolder(0);
    const QString path = folder + QStringLiteral("/real/data.kvd");
    Db::Connection conn;
    conn.open(path, false);
    conn.execNative(QStringLiteral("UPDATE m SET given = 'Session'"));
    conn.checkpointsApart();
    OtherSqlite other(path);
    EXPECT_EQ(other.run(QStringLiteral("select given from m;")), QStringLiteral("Session"));
    renameOver(folder + QStringLiteral("/older.kvd"), path);

    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
    EXPECT_TRUE(conn.journalsKept());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
    try {
        conn.execNative(QStringLiteral("UPDATE m SET given = 'Jo'"));
        ADD_FAILURE() << "a write went through";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(e.message(), Db::movedText(Db::AtPath::AnotherFile));
    }
    // The other program goes on with the journals it holds.
    other.run(QStringLiteral("insert into o values ('after');"));
    EXPECT_EQ(other.run(QStringLiteral("select count(*) from o;")), QStringLiteral("1"));
}

} // namespace
