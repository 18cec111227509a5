// The check of the whole database on a thread of its own, on a private copy of the file: what
// it reports for a sound and a damaged file (a page written over, a row an index lacks), the copy
// it reads and leaves nothing of, and a stop that ends it at once, whatever it was doing.
#include "core/BackgroundCheck.h"

#include "core/WholeFileCheck.h"
#include "platform/base/BackgroundPriority.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/QuickCheck.h"
#include "tests/core/LoggedTest.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/DiskFull.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <unistd.h>

namespace {

QString soundFile(const QString& root)
{
    const QString path = QDir(root).filePath(QStringLiteral("data.kvd"));
    copySchemaDatabase(path, {});
    return path;
}

// A school whose [windows] holds a row that its index [windows_k] lacks, every page sound: the
// row was written by another program while the index's schema entry named a table of its own
// (moved past it, so that the schema is read in an order that makes the table first).
QString withARowMissingFromAnIndex(const QString& root)
{
    const QString path = soundFile(root);
    outsideSql(path, QStringLiteral("CREATE TABLE kept AS SELECT tbl_name, sql FROM sqlite_master "
                                    "WHERE name = 'windows_k'; CREATE TABLE shadow (k TEXT); "
                                    "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rowid "
                                    "= (SELECT max(rowid) + 1 FROM sqlite_master), tbl_name = "
                                    "'shadow', sql = 'CREATE INDEX windows_k ON shadow (k)' WHERE "
                                    "name = 'windows_k';"));
    outsideSql(path, QStringLiteral("INSERT INTO windows (k) VALUES ('unindexed');"));
    outsideSql(path, QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET "
                                    "tbl_name = (SELECT tbl_name FROM kept), sql = (SELECT sql "
                                    "FROM kept) WHERE name = 'windows_k';"));
    outsideSql(path, QStringLiteral("DROP TABLE kept; DROP TABLE shadow;"));
    return path;
}

// The copy and the journals SQLite would make beside it.
bool anyOfTheCopyLeft()
{
    const QString copy = BackgroundCheck::copyPath();
    for (const char* ending : {"", "-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(copy + QLatin1String(ending)))
            return true;
    }
    return false;
}

class BackgroundCheckTest : public TalvoraTest
{
protected:
    // Runs the check of `path` and drives the event loop until it reports.
    static QString reportOf(const QString& path)
    {
        BackgroundCheck check;
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        check.start(path);
        EXPECT_TRUE(finished.wait(60000)) << "the check never reported";
        EXPECT_FALSE(check.isRunning());
        return finished.isEmpty() ? QStringLiteral("<none>") : finished.first().first().toString();
    }
};
} // namespace

TEST_F(BackgroundCheckTest, ReportsDamageWhereverItLiesAndNothingForASoundFile)
{
    // The root page of a table written over.
    const auto spoiled = [](const char* table) {
        return [table](const QString& root) { return homeWithSpoiledTable(root, table).watched; };
    };
    struct Case
    {
        const char* name;
        std::function<QString(const QString& root)> make;
        const char* says; // empty: the file is sound
    };
    const Case cases[] = {
        {"a sound file", &soundFile, ""},
        {"a table the start does not read", spoiled("ledger"), "is damaged: the table [ledger]"},
        {"a table the start reads", spoiled("Members"), "is damaged: the table [Members]"},
        {"a row missing from an index", &withARowMissingFromAnIndex,
         "is damaged: the table [windows] (row "},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(root);
        const QString file = c.make(root);
        const QString report = reportOf(file);
        EXPECT_FALSE(anyOfTheCopyLeft());
        if (*c.says == '\0') {
            EXPECT_EQ(report, "");
            continue;
        }
        EXPECT_TRUE(report.contains(QLatin1String(c.says))) << report.toStdString();
        // The school's file is named, never the copy the check read.
        EXPECT_TRUE(report.contains(QDir::toNativeSeparators(file))) << report.toStdString();
        EXPECT_FALSE(report.contains(QDir::toNativeSeparators(BackgroundCheck::copyPath())))
            << report.toStdString();
        EXPECT_TRUE(report.contains("restore a copy of the database")) << report.toStdString();
    }
    // The quick check, which reads the pages alone, finds nothing wrong with the index.
    const QString root = homeFile(QStringLiteral("case%1").arg(index));
    QDir().mkpath(root);
    Db::Connection look;
    look.openToLook(withARowMissingFromAnIndex(root));
    EXPECT_EQ(Db::quickCheck(look), QStringList());
    EXPECT_NE(Db::integrityCheck(look), QStringList());
}

TEST_F(BackgroundCheckTest, StopEndsACheckThatWouldRunForeverRemovesItsCopyAndReportsNothing)
{
    const QString root = homeFile(QStringLiteral("stop"));
    QDir().mkpath(root);
    const QString file = soundFile(root);
    // Stopped at any moment, copying or not; then once the copy is being checked.
    for (const bool whileChecking : {false, true}) {
        SCOPED_TRACE(whileChecking ? "while checking the copy" : "at once");
        BackgroundCheck check;
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        std::promise<void> checking;
        std::future<void> began = checking.get_future();
        // A statement that only an interrupt ends.
        check.start(file, [&checking](Db::Connection& look) {
            checking.set_value();
            look.scalarNative(QStringLiteral("with recursive n(i) as (select 1 union all select "
                                             "i + 1 from n) select count(*) from n"));
            return QStringLiteral("never reached");
        });
        EXPECT_TRUE(check.isRunning());
        if (whileChecking) {
            ASSERT_EQ(began.wait_for(std::chrono::minutes(1)), std::future_status::ready);
            EXPECT_TRUE(QFileInfo::exists(BackgroundCheck::copyPath()));
        }
        check.stop();
        EXPECT_FALSE(check.isRunning());
        EXPECT_FALSE(anyOfTheCopyLeft());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(finished.isEmpty());
    }
}

// The check reads a copy of the file made for it: a plain file, readable by this user alone,
// holding the file's rows, beside which reading makes no journal; it goes with the check. A copy
// that a session ending without closing left behind is made anew.
TEST_F(BackgroundCheckTest, TheCheckReadsAPrivateCopyOfTheFileThatGoesWithIt)
{
    const QString root = homeFile(QStringLiteral("copy"));
    QDir().mkpath(root);
    const QString file = soundFile(root);
    outsideSql(file, QStringLiteral("INSERT INTO windows (k) VALUES ('written');"));
    QFile left(BackgroundCheck::copyPath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("left by a session that ended without closing");
    left.close();
    left.setPermissions(left.permissions() | QFile::ReadOther | QFile::ReadGroup);

    BackgroundCheck check;
    QSignalSpy finished(&check, &BackgroundCheck::finished);
    std::promise<void> reading;
    std::future<void> began = reading.get_future();
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    QString read;
    QString rows;
    check.start(file, [&](Db::Connection& look) {
        read = look.path();
        rows = look.scalarNative(QStringLiteral("select count(*) from windows where k = 'written'"))
                   .toString();
        reading.set_value();
        released.wait_for(std::chrono::minutes(1));
        return QString();
    });
    ASSERT_EQ(began.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const QFileInfo copy(BackgroundCheck::copyPath());
    EXPECT_EQ(read, copy.filePath());
    EXPECT_EQ(rows, QStringLiteral("1"));
    EXPECT_EQ(copy.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    for (const char* ending : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(copy.filePath() + QLatin1String(ending))) << ending;

    letGo.set_value();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().toString(), QString());
    EXPECT_FALSE(anyOfTheCopyLeft());
}

// A check kept from its end (the file held busy past the wait, or unreadable) is no pass: it
// reports, in the user's words, that the file is written no more, naming it.
TEST_F(BackgroundCheckTest, ACheckThatCannotFinishReportsThatTheFileIsWrittenNoMore)
{
    struct Case
    {
        const char* name;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"kept busy", 5, "another program kept it busy too long"},
        {"unreadable", 10, "could not read the whole of the database"},
    };
    const QString root = homeFile(QStringLiteral("unchecked"));
    QDir().mkpath(root);
    const QString file = soundFile(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundCheck check;
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        check.start(file, [&c](Db::Connection&) -> QString {
            throw Db::DbError(QStringLiteral("SQLite's own words"), c.code);
        });
        ASSERT_TRUE(finished.wait(20000));
        const QString report = finished.first().first().toString();
        EXPECT_TRUE(report.contains(QLatin1String(c.says))) << report.toStdString();
        EXPECT_TRUE(report.contains("nothing is written to it")) << report.toStdString();
        EXPECT_TRUE(report.contains(QDir::toNativeSeparators(file))) << report.toStdString();
        EXPECT_FALSE(report.contains("SQLite's own words")) << report.toStdString();
    }
}

// The check of the copy gives way to the windows: on two cores shared with the display it would
// otherwise lengthen every wait of the start. It stays in the ordinary class, so that cores kept
// busy by other programs still give it a share and it ends. The thread that started it keeps its
// own priority.
TEST_F(BackgroundCheckTest, TheCheckRunsAtTheLeastPriorityAndLeavesTheStartersOwn)
{
    const QString root = homeFile(QStringLiteral("priority"));
    QDir().mkpath(root);
    const QString file = soundFile(root);
    const int startersNice = BackgroundPriority::niceOfThisThread();
    BackgroundCheck check;
    QSignalSpy finished(&check, &BackgroundCheck::finished);
    std::atomic_int checksNice = -100;
    std::atomic_bool checksIdleClass = false;
    check.start(file, [&checksNice, &checksIdleClass](Db::Connection&) {
        checksNice = BackgroundPriority::niceOfThisThread();
        checksIdleClass = BackgroundPriority::idleClassThisThread();
        return QString();
    });
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(checksNice.load(), 19);
    EXPECT_FALSE(checksIdleClass.load());
    EXPECT_EQ(BackgroundPriority::niceOfThisThread(), startersNice);
    EXPECT_FALSE(BackgroundPriority::idleClassThisThread());
}

namespace {
class CheckLeftOutTest : public LoggedTest
{
protected:
    // What the home folder holds, but the log.
    QStringList homeListing() const
    {
        QStringList names =
            QDir(homePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeIf(
            [](const QString& name) { return name.startsWith(QLatin1String("talvora.log")); });
        return names;
    }
};
} // namespace

// Where the copy finds no room, before it starts (the home's disk has less free space than the
// file's size) or as it writes (the disk fills, as a size no file of this process may pass stands
// in for here), the check is left out for that start: nothing of the copy is left, the log says
// why, nothing is reported, and the file is written as before.
TEST_F(CheckLeftOutTest, WithNoRoomForItsCopyTheCheckIsLeftOutTheLogSaysWhyAndWritesGoOn)
{
    struct Case
    {
        const char* name;
        // Takes the room from the copy of `file` while the result lives.
        std::function<std::shared_ptr<void>(const QString& file)> takeRoom;
        const char* logSays;
    };
    const Case cases[] = {
        {"a disk with less room than the file",
         [](const QString& file) {
             // Made larger than the free space without taking any: the pages past SQLite's own
             // count of them are never read.
             const qint64 free = QStorageInfo(QFileInfo(file).absolutePath()).bytesAvailable();
             EXPECT_EQ(::truncate(QFile::encodeName(file).constData(), free + (qint64(1) << 36)),
                       0);
             return std::shared_ptr<void>();
         },
         "free, and the file takes"},
        {"a disk that fills during the copy",
         [](const QString& file) {
             const qint64 size = QFileInfo(file).size();
             EXPECT_GT(size, 64 * 1024);
             return std::shared_ptr<void>(std::make_shared<DiskFull>(rlim_t(size / 2)));
         },
         "did not fit"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = homeFile(QStringLiteral("school%1.kvd").arg(index++));
        copySchemaDatabase(file, {});
        const QStringList before = homeListing();
        std::atomic_bool checked = false;
        {
            const std::shared_ptr<void> noRoom = c.takeRoom(file);
            WholeFileCheck::start(file, [&checked](Db::Connection&) {
                checked = true;
                return QStringLiteral("the table [checked]");
            });
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return WholeFileCheck::check()->result().has_value(); }, 60000));
        }
        EXPECT_EQ(WholeFileCheck::check()->result(), QString());
        EXPECT_FALSE(checked);
        EXPECT_EQ(homeListing(), before);
        const QString log = QString::fromUtf8(logText());
        const QString said = QStringLiteral("the check of the whole database %1 is left out this "
                                            "time:")
                                 .arg(file);
        EXPECT_TRUE(log.contains(said)) << log.toStdString();
        EXPECT_TRUE(log.mid(log.indexOf(said)).contains(QLatin1String(c.logSays)))
            << log.toStdString();

        Db::Connection conn;
        conn.open(file, false);
        conn.execNative(QStringLiteral("INSERT INTO windows (k) VALUES ('after')"));
        conn.close();
        EXPECT_EQ(
            outsideSql(file, QStringLiteral("select count(*) from windows where k = 'after'")),
            QStringLiteral("1"));
        WholeFileCheck::end();
    }
}
