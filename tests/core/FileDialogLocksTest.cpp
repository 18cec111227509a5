// The program's file dialogs opened on the folder of the school's file while a connection holds
// it: listing the file and its journals must not cost the process its locks on them, or another
// program reading the file takes the journals for unused and deletes them under the connection,
// whose later saves no one else then sees.
#include "core/ui/QtDialogs.h"
#include "tests/support/ProcessLocks.h"
#include "tests/support/TalvoraTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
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
                                      QStringLiteral("All files (*)"),
                                      QStringLiteral("list.txt")};
         request.defaultSuffix = QStringLiteral("txt");
         d.saveFile(request);
     }},
};

// The type the dialog's list shows for `name`: empty until the dialog has told it.
QString shownType(const QTreeView& list, const QString& name)
{
    const QAbstractItemModel* model = list.model();
    const QModelIndex root = list.rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() == name)
            return model->index(row, 2, root).data().toString();
    }
    return {};
}

QString outsideRead(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    shell.waitForFinished(10000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

class FileDialogLocksTest : public TalvoraTest
{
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
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            QTest::qWaitFor([&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            });
            if (!dialog)
                return;
            dialog->setViewMode(QFileDialog::Detail);
            const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QTest::qWaitFor([&] {
                types.clear();
                for (const QString& file : files)
                    types << shownType(*list, QFileInfo(file).fileName());
                return !types.contains(QString());
            });
            for (const QString& file : files)
                listed << locksHeld(pid, file);
            dialog->reject();
        });
        Dialogs::QtDialogs dialogs;
        c.open(dialogs, folder);
        EXPECT_FALSE(types.contains(QString())) << types.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(listed, idle);
    }

    // Another program reads, then the connection saves: the journals it reads through are the
    // connection's, so the save is seen.
    EXPECT_EQ(outsideRead(path, QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
    school.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(outsideRead(path, QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

} // namespace
