// The check of the whole database on a thread of its own: what it reports for a sound and a
// damaged file, and a stop that ends it at once, whatever it was doing.
#include "core/BackgroundCheck.h"

#include "platform/base/BackgroundPriority.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/TalvoraTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <atomic>

namespace {
class BackgroundCheckTest : public TalvoraTest
{
protected:
    static QString soundFile(const QString& root)
    {
        const QString path = QDir(root).filePath(QStringLiteral("data.kvd"));
        copySchemaDatabase(path, {});
        return path;
    }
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
    struct Case
    {
        const char* name;
        const char* spoiled; // the table whose root page is written over; none: a sound file
        const char* says;
    };
    const Case cases[] = {
        {"a sound file", nullptr, ""},
        {"a table the start does not read", "ledger", "is damaged: the table [ledger]"},
        {"a table the start reads", "Members", "is damaged: the table [Members]"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(root);
        const QString file =
            c.spoiled ? homeWithSpoiledTable(root, c.spoiled).watched : soundFile(root);
        const QString report = reportOf(file);
        if (*c.says == '\0') {
            EXPECT_EQ(report, "");
            continue;
        }
        EXPECT_TRUE(report.contains(QLatin1String(c.says))) << report.toStdString();
        EXPECT_TRUE(report.contains(QDir::toNativeSeparators(file))) << report.toStdString();
        EXPECT_TRUE(report.contains("restore a copy of the database")) << report.toStdString();
    }
}

TEST_F(BackgroundCheckTest, StopEndsACheckThatWouldRunForeverAndNothingIsReported)
{
    const QString root = homeFile(QStringLiteral("stop"));
    QDir().mkpath(root);
    const QString file = soundFile(root);
    BackgroundCheck check;
    QSignalSpy finished(&check, &BackgroundCheck::finished);
    // A statement that only an interrupt ends, started at any moment before or after the stop.
    check.start(file, [](Db::Connection& look) {
        look.scalarNative(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                         "from n) select count(*) from n"));
        return QStringLiteral("never reached");
    });
    EXPECT_TRUE(check.isRunning());
    check.stop();
    EXPECT_FALSE(check.isRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(finished.isEmpty());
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

// The check gives way to the windows: on two cores shared with the display it would otherwise
// lengthen every wait of the start. It stays in the ordinary class, so that cores kept busy by
// other programs still give it a share and it ends. The thread that started it keeps its own
// priority.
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
