// The program's file dialogs opened on the folder of the school's file while a connection holds
// it: listing the file and its journals must not cost the process its locks on them, or another
// program reading the file takes the journals for unused and deletes them under the connection,
// whose later saves no one else then sees.
#include "core/SchoolFileTypes.h"
#include "core/ui/QtDialogs.h"
#include "tests/support/FileDialogListed.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/ProcessLocks.h"
#include "tests/support/TalvoraTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

struct DialogCase
{
    const char* name;
    std::function<void(Dialogs::QtDialogs&, const QString& folder)> open;
};

const DialogCase kFileDialogs[] = {
    {"open",
     [](Dialogs::QtDialogs& d, const QString& folder) {
         d.openFile({QStringLiteral("Open"), folder, QStringLiteral("All files (*)"), QString()});
     }},
    {"save",
     [](Dialogs::QtDialogs& d, const QString& folder) {
         Dialogs::FileRequest request{QStringLiteral("Export to File"), folder,
                                      QStringLiteral("All files (*)"), QStringLiteral("list.txt")};
         request.defaultSuffix = QStringLiteral("txt");
         d.saveFile(request);
     }},
};

class FileDialogLocksTest : public TalvoraTest
{
protected:
    // Until the type database reads the program's types (it looks for new ones every few
    // seconds); true once it knows `name` by its name alone.
    static bool typeKnown(const QString& name)
    {
        return QTest::qWaitFor(
            [&] {
                return QMimeDatabase()
                           .mimeTypeForFile(name, QMimeDatabase::MatchExtension)
                           .name() == QLatin1String("application/x-talvora-school");
            },
            20000);
    }
};

TEST_F(FileDialogLocksTest, ListingTheSchoolsFolderKeepsTheLocksOnItsFileAndJournals)
{
    const QString folder = homeFile(QStringLiteral("school"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/data.kvd");
    const QStringList files{path, path + QStringLiteral("-shm")};
    Db::Connection school;
    school.open(path);
    school.execScript(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
    // The log's copy apart holds locks of its own while it runs.
    school.checkpointsApart();
    const qint64 pid = QCoreApplication::applicationPid();
    QList<QStringList> idle;
    for (const QString& file : files) {
        idle << locksHeld(pid, file);
        ASSERT_FALSE(idle.back().isEmpty()) << file.toStdString();
    }

    for (const DialogCase& c : kFileDialogs) {
        SCOPED_TRACE(c.name);
        QList<QStringList> listed;
        QStringList types;
        cancelOnceListed(files, types, [&](QFileDialog&) {
            for (const QString& file : files)
                listed << locksHeld(pid, file);
        });
        Dialogs::QtDialogs dialogs;
        c.open(dialogs, folder);
        EXPECT_FALSE(types.contains(QString())) << types.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(listed, idle);
    }

    // Another program reads, then the connection saves: the journals it reads through are the
    // connection's, so the save is seen.
    EXPECT_EQ(outsideSql(path, QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
    school.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(outsideSql(path, QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

// Qt's own file chooser, as its print dialog opens it beside "Output file", with the types
// the program names: for the usual name, for a school's file named otherwise, and on the folder
// of the file a link leads to (SQLite's journals lie there, named after it).
TEST_F(FileDialogLocksTest, QtsOwnChooserOnTheSchoolsFolderKeepsTheLocks)
{
    struct Case
    {
        const char* name;
        const char* linkedTo; // the file the school's path links to, in a folder of its own
    };
    for (const Case c : {Case{"data.kvd", nullptr}, Case{"school.db", nullptr},
                         Case{"linked.kvd", "real.sqlite"}}) {
        SCOPED_TRACE(c.name);
        const QString folder = homeFile(QStringLiteral("own-") + QLatin1String(c.name));
        QDir().mkpath(folder);
        const QString named = folder + QLatin1Char('/') + QLatin1String(c.name);
        // The file SQLite opens, and the folder the chooser lists.
        QString path = named;
        if (c.linkedTo) {
            QDir().mkpath(folder + QStringLiteral("/target"));
            path = folder + QStringLiteral("/target/") + QLatin1String(c.linkedTo);
            ASSERT_TRUE(QFile::link(path, named));
            Db::Connection made;
            made.open(path);
        }
        SchoolFileTypes::install(homeFile(QStringLiteral("types")), named);
        ASSERT_TRUE(typeKnown(QFileInfo(path).fileName() + QStringLiteral("-shm")));
        Db::Connection school;
        school.open(named);
        school.execScript(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
        // The log's copy apart holds locks of its own while it runs.
        school.checkpointsApart();
        const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
        const qint64 pid = QCoreApplication::applicationPid();
        // A copy apart that has just ended may still be letting go of its locks.
        QStringList idle;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                idle = locksHeld(pid, path) + locksHeld(pid, files[2]);
                return idle.size() == 2;
            },
            5000))
            << idle.join(QLatin1Char('|')).toStdString();

        QStringList types;
        QStringList listed;
        cancelOnceListed(files, types, [&](QFileDialog&) {
            listed = locksHeld(pid, path) + locksHeld(pid, files[2]);
        });
        QFileDialog::getSaveFileName(nullptr, QStringLiteral("Print To File ..."),
                                     QFileInfo(path).absolutePath() + QStringLiteral("/print.pdf"),
                                     QString(), nullptr, QFileDialog::DontConfirmOverwrite);
        EXPECT_FALSE(types.contains(QString())) << types.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(listed, idle);
        EXPECT_EQ(locksHeld(pid, path) + locksHeld(pid, files[2]), idle);
    }
}

} // namespace
