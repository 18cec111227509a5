// The school's file replaced or deleted under an open connection, as staff do when they restore
// last night's copy with the program still running: every later write is refused with the
// message that says so, nothing reaches the file now at the path, and closing leaves no journal
// of this connection beside it, so that it opens as it was put there.
#include "platform/db/MovedFile.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray bytesAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A school of its own with one row naming it, in rollback mode, so that its bytes are all of it.
void makeSchool(const QString& path, const QString& name)
{
    Db::Connection made;
    made.open(path);
    made.execScript(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE t (name TEXT);"));
    made.execNative(QStringLiteral("INSERT INTO t VALUES (?)"), {name});
}

class MovedFileTest : public TalvoraTest
{
};

TEST_F(MovedFileTest, EveryWriteAfterTheChangeIsRefusedAndTheFileThereKeepsItsBytes)
{
    int index = 0;
    for (const SchoolFileChange& c : kSchoolFileChanges) {
        SCOPED_TRACE(c.name);
        const QString folder = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/data.kvd");
        makeSchool(path, QStringLiteral("Baker Karate"));
        // Outside the folder, which some changes remove.
        const QString older = folder + QStringLiteral(".older");
        QFile::copy(path, older);
        const QString other = folder + QStringLiteral(".other");
        makeSchool(other, QStringLiteral("Other Dojo"));

        Db::Connection conn;
        conn.open(path, false);
        // Changes kept in the journal, as a running session keeps them.
        conn.execNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        conn.execNative(QStringLiteral("UPDATE t SET name = 'Session'"));
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(conn.fileMoved());

        c.change(path, folder, older, other);
        const QByteArray putThere = bytesAt(path);

        EXPECT_TRUE(conn.fileMoved());
        // Taken away as the move is found, before any close: a kill from now on leaves none.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        expectEveryWriteRefused(conn, QStringLiteral("INSERT INTO t VALUES ('lost')"),
                                Db::movedText());
        // What the connection read stays readable.
        EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT name FROM t")).toString(),
                  QStringLiteral("Session"));
        conn.close();

        EXPECT_EQ(bytesAt(path), putThere);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        EXPECT_EQ(QFile::exists(path), c.leavesAFile);
        if (!c.leavesAFile)
            continue;
        Db::Connection reopened;
        reopened.openToLook(path);
        EXPECT_EQ(reopened.scalarNative(QStringLiteral("PRAGMA quick_check")).toString(),
                  QStringLiteral("ok"));
        EXPECT_NE(reopened.scalarNative(QStringLiteral("SELECT name FROM t")).toString(),
                  QStringLiteral("Session"));
    }
}

// A journal that another program made beside the file now at the path is not this program's
// to remove.
TEST_F(MovedFileTest, AJournalOfTheFileNowThereIsLeftAlone)
{
    const QString path = homeFile(QStringLiteral("data.kvd"));
    makeSchool(path, QStringLiteral("Baker Karate"));
    const QString other = homeFile(QStringLiteral("other.kvd"));
    makeSchool(other, QStringLiteral("Other Dojo"));

    Db::Connection conn;
    conn.open(path, false);
    conn.execNative(QStringLiteral("UPDATE t SET name = 'Session'"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    renameOver(other, path);
    QFile journal(path + QStringLiteral("-wal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("not ours");
    journal.close();
    ASSERT_TRUE(conn.fileMoved());
    conn.close();
    EXPECT_EQ(bytesAt(path + QStringLiteral("-wal")), QByteArray("not ours"));
}

} // namespace
