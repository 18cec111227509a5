// The school's file replaced or deleted under an open connection, as staff do when they restore
// last night's copy with the program still running: every later write is refused with the
// message that says so, nothing reaches the file now at the path, and closing leaves no journal
// of this connection beside it, so that it opens as it was put there.
#include "platform/db/MovedFile.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/RefusedWrites.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>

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
        EXPECT_EQ(conn.atPath(), atPathAfter(c));
        expectEveryWriteRefused(conn, QStringLiteral("INSERT INTO t VALUES ('lost')"),
                                Db::movedText(conn.atPath()));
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

// The saves of a session kept in its log (a reader held it while they committed), then the path
// naming no file or another one for a while: as a file manager's undo renames the file away and
// back, or a link to it is pointed elsewhere while the file itself never moves. The log is
// copied into the file the connection holds before any journal goes, and a log a reader of its
// own still holds stays where it is: every save is in the file, after the close too.
TEST_F(MovedFileTest, SavesInTheLogStayInTheFileWhenThePathNamesAnotherForAWhile)
{
    struct PathChange
    {
        const char* name;
        bool throughLink;
        Db::AtPath meanwhile;
        // Done to the path that leads to `real`; `other` is another school's file.
        std::function<void(const QString& path, const QString& real, const QString& other)> away;
        std::function<void(const QString& path, const QString& real)> back;
    };
    const PathChange changes[] = {
        {"renamed away and back", false, Db::AtPath::Nothing,
         [](const QString&, const QString& real, const QString&) {
             renameOver(real, real + QStringLiteral(".away"));
         },
         [](const QString&, const QString& real) {
             renameOver(real + QStringLiteral(".away"), real);
         }},
        {"a link to it pointed elsewhere",
         true,
         Db::AtPath::AnotherFile,
         [](const QString& path, const QString&, const QString& other) {
             QFile::remove(path);
             QFile::link(other, path);
         },
         {}},
    };
    // Who held the log while the saves committed: another program, gone before the path changes,
    // or a reader of this process, still reading then.
    for (const bool readerStays : {false, true}) {
        for (const PathChange& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (readerStays ? ", reader stays" : ""));
            const QString folder =
                homeFile(QStringLiteral("%1-%2").arg(c.throughLink).arg(readerStays));
            QDir().mkpath(folder);
            const QString real = folder + QStringLiteral("/data.kvd");
            makeSchool(real, QStringLiteral("Baker Karate"));
            const QString other = folder + QStringLiteral("/other.kvd");
            makeSchool(other, QStringLiteral("Other Dojo"));
            const QByteArray otherBefore = bytesAt(other);
            QString path = real;
            if (c.throughLink) {
                path = folder + QStringLiteral("/school.kvd");
                QFile::link(real, path);
            }

            Db::Connection conn;
            conn.open(path, false);
            // Read as a session reads at once: its locks on the file and its index are taken.
            conn.scalarNative(QStringLiteral("SELECT count(*) FROM t"));
            Db::Connection ownReader;
            {
                std::unique_ptr<OtherSqlite> otherReader;
                if (readerStays) {
                    ownReader.open(real, false);
                    ownReader.execNative(QStringLiteral("BEGIN"));
                    ownReader.scalarNative(QStringLiteral("SELECT count(*) FROM t"));
                } else {
                    otherReader = std::make_unique<OtherSqlite>(real);
                    otherReader->run(QStringLiteral("BEGIN; SELECT count(*) FROM t;"));
                }
                for (int i = 0; i < 50; ++i)
                    conn.execNative(QStringLiteral("INSERT INTO t VALUES (?)"),
                                    {QStringLiteral("saved %1").arg(i)});
                conn.checkpointsApart();
            }
            ASSERT_GT(QFileInfo(real + QStringLiteral("-wal")).size(), 0)
                << "the log holds the saves";

            c.away(path, real, other);
            EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::Replaced);
            EXPECT_EQ(conn.atPath(), c.meanwhile);
            // The reader of this process keeps part of the log out of the file: it stays.
            EXPECT_EQ(QFile::exists(real + QStringLiteral("-wal")), readerStays || c.throughLink);
            if (c.back)
                c.back(path, real);
            expectEveryWriteRefused(conn, QStringLiteral("INSERT INTO t VALUES ('lost')"),
                                    Db::movedText(c.meanwhile));
            EXPECT_EQ(outsideSql(real, QStringLiteral("SELECT count(*) FROM t")),
                      QStringLiteral("51"));
            if (readerStays) {
                ownReader.execNative(QStringLiteral("COMMIT"));
                ownReader.close();
            }
            conn.close();
            EXPECT_EQ(outsideSql(real, QStringLiteral("SELECT count(*) FROM t")),
                      QStringLiteral("51"));
            EXPECT_EQ(bytesAt(other), otherBefore);
        }
    }
}

} // namespace
