// The program started on damaged copies of a school's file, as a failing disk or a careless copy
// leaves them: spoiled pages, a file cut short, a lost table or site code, a journal of another
// database beside it. Each is refused with the message and exit status a damaged file gets, the
// file and its journal keeping their bytes, also when the damage is found only after the first
// window; or it is a file SQLite itself reads as sound, which the program opens.
#include "platform/db/Connection.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/BrokenDatabases.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The school every variant starts from, in the program's own journal as a school's file is:
// opening it changes none of its bytes, so that any write shows in them.
void makeSchool(const QString& path)
{
    copySchemaDatabase(path, QString::fromLatin1(kBakerSchool));
}

qint64 pageSizeOf(const QString& path)
{
    Db::Connection look;
    look.openToLook(path);
    return look.scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong();
}

void overwrite(const QString& path, qint64 at, qint64 length)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite) && file.seek(at))
        file.write(QByteArray(length, char(0xAB)));
}

// The root page of a table or index written over.
void spoilRootOf(const QString& path, const char* name)
{
    qint64 page = 0;
    {
        Db::Connection look;
        look.openToLook(path);
        page = look.scalarNative(QStringLiteral("select rootpage from sqlite_master where name=?1"),
                                 {QLatin1String(name)})
                   .toLongLong();
    }
    const qint64 size = pageSizeOf(path);
    if (page > 1)
        overwrite(path, (page - 1) * size, size);
}

void cutTo(const QString& path, const std::function<qint64(qint64 size, qint64 page)>& length)
{
    const qint64 page = pageSizeOf(path);
    QFile::resize(path, length(QFileInfo(path).size(), page));
}

// Beside the file, the journal of another database made by `make` and changed by `change`,
// taken while that database was open, before anything copied it back.
void journalOfAnother(const QString& path, const std::function<void(const QString&)>& make,
                      const QString& change)
{
    const QString other = path + QStringLiteral(".other");
    make(other);
    Db::Connection conn;
    conn.open(other, false);
    conn.execNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    conn.execScript(change);
    QFile::copy(other + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
}

void unrelatedDatabase(const QString& path, int pageSize)
{
    Db::Connection conn;
    conn.open(path);
    conn.execScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA page_size=%1; "
                                   "CREATE TABLE t (x); INSERT INTO t VALUES (1)")
                        .arg(pageSize));
}

struct Variant
{
    const char* name;
    std::function<void(const QString& path)> damage; // done to the school's file
    // A part of the message that refuses it; null: SQLite reads it as sound and it opens.
    const char* says;
    bool foundAfterTheFirstWindow = false;
};

const char* const kDamaged = "is damaged";

std::vector<Variant> variants()
{
    const auto spoiled = [](const char* name) {
        return [name](const QString& path) { spoilRootOf(path, name); };
    };
    const auto changed = [](const char* sql) {
        return [sql](const QString& path) {
            Db::Connection conn;
            conn.open(path, false);
            conn.execScript(QLatin1String(sql));
        };
    };
    return {
        // Tables the start reads or writes before its first window: refused at once.
        {"the Members' root page", spoiled("Members"), "is damaged: the table [Members]"},
        {"the system variables' root page", spoiled("System Variables"),
         "is damaged: the table [System Variables]"},
        {"the saved windows' root page", spoiled("windows"), "is damaged: the table [windows]"},
        {"the fingerprints' root page", spoiled("other id"), "is damaged: the table [other id]"},
        {"page 1 after its header", [](const QString& path) { overwrite(path, 200, 3800); },
         kDamaged},
        // Elsewhere: found by the check of the whole file, told once the first window shows.
        {"the ledger's root page", spoiled("ledger"), "is damaged: the table [ledger]", true},
        {"the ledger's key index", spoiled("ledger_k"), "is damaged: the table [ledger]", true},
        {"the window layouts' root page", spoiled("windowdefaults"),
         "is damaged: the table [windowdefaults]", true},
        {"the stored scans' root page", spoiled("scanned"), "is damaged: the table [scanned]",
         true},
        {"the attendance's root page", spoiled("Attendance"), "is damaged: the table [Attendance]",
         true},
        {"the payments' root page", spoiled("payments"), "is damaged: the table [payments]", true},
        {"the ledger's root page of a file kept in WAL mode, as the program keeps it",
         [](const QString& path) {
             {
                 Db::Connection conn;
                 conn.open(path, false);
             }
             spoilRootOf(path, "ledger");
         },
         "is damaged: the table [ledger]", true},
        // Cut short.
        {"cut to nothing",
         [](const QString& path) { cutTo(path, [](qint64, qint64) { return 0; }); },
         "is not a Talvora database: it is empty"},
        {"cut inside its header",
         [](const QString& path) { cutTo(path, [](qint64, qint64) { return 100; }); }, kDamaged},
        {"cut to its first page",
         [](const QString& path) { cutTo(path, [](qint64, qint64 page) { return page; }); },
         kDamaged},
        {"cut to half its pages",
         [](const QString& path) {
             cutTo(path, [](qint64 size, qint64 page) { return size / page / 2 * page; });
         },
         kDamaged},
        {"its last page lost",
         [](const QString& path) {
             cutTo(path, [](qint64 size, qint64 page) { return size - page; });
         },
         kDamaged},
        {"cut inside its last page",
         [](const QString& path) {
             cutTo(path, [](qint64 size, qint64 page) { return size - page / 2; });
         },
         kDamaged},
        // Parts lost.
        {"the ledger dropped", changed("DROP TABLE ledger"), "lacks the table [ledger]"},
        {"the window layouts dropped", changed("DROP TABLE windowdefaults"),
         "lacks the table [windowdefaults]"},
        {"no site code", changed("DELETE FROM [System Variables] WHERE Variable='Site Code'"),
         "lacks the system variable \"Site Code\""},
        {"an empty site code",
         changed("UPDATE [System Variables] SET Value='' WHERE Variable='Site Code'"),
         "lacks the system variable \"Site Code\""},
        // A journal beside the file that is not its own: SQLite reads it as the file's.
        {"the journal of another school",
         [](const QString& path) {
             journalOfAnother(path, makeSchool,
                              QStringLiteral("UPDATE [System Variables] SET Value='Other Dojo' "
                                             "WHERE Variable='Organisation'"));
         },
         nullptr},
        {"the journal of an unrelated database",
         [](const QString& path) {
             journalOfAnother(
                 path, [](const QString& other) { unrelatedDatabase(other, 4096); },
                 QStringLiteral("INSERT INTO t VALUES (2)"));
         },
         kDamaged},
        {"the journal of a database of smaller pages",
         [](const QString& path) {
             journalOfAnother(
                 path, [](const QString& other) { unrelatedDatabase(other, 1024); },
                 QStringLiteral("INSERT INTO t VALUES (2)"));
         },
         kDamaged},
    };
}

struct Start
{
    explicit Start(Variant v) : variant(std::move(v)) {}

    Variant variant;
    QString root;
    QString database;
    QByteArray file;
    QByteArray journal;
    std::unique_ptr<QProcess> copy = std::make_unique<QProcess>();
    QString errors;
};

// The first main window shown and the whole file found sound: the program runs on the file.
bool opened(const QString& errors)
{
    return errors.contains(QLatin1String("the first main window is shown")) &&
           errors.contains(QLatin1String("is sound"));
}

} // namespace

class DamagedSchoolTest : public ProgramTest
{
protected:
    void startOn(Start& run, int index)
    {
        run.root = homeFile(QStringLiteral("case%1").arg(index));
        const QString home = run.root + QStringLiteral("/home");
        QDir().mkpath(home);
        run.database = home + QStringLiteral("/data.kvd");
        makeSchool(run.database);
        run.variant.damage(run.database);
        run.file = bytesOf(run.database);
        run.journal = bytesOf(run.database + QStringLiteral("-wal"));
        QProcessEnvironment env = environment(run.root, home);
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("talvora.startup.shown.info=true"));
        start(*run.copy, env);
    }

    // Until the copy has ended by itself, or has opened the file; then ended either way.
    static void finish(Start& run)
    {
        QProcess& copy = *run.copy;
        const bool settled = QTest::qWaitFor(
            [&] {
                run.errors += QString::fromLocal8Bit(copy.readAllStandardError());
                return copy.state() == QProcess::NotRunning ||
                       (!run.variant.says && opened(run.errors));
            },
            30000);
        EXPECT_TRUE(settled) << run.errors.toStdString();
        stop(copy);
        run.errors += QString::fromLocal8Bit(copy.readAllStandardError());
    }

    void expectRefused(const Start& run)
    {
        const QProcess& copy = *run.copy;
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 1);
        const QStringList lines =
            run.errors.split(QLatin1Char('\n')).filter(QLatin1String("FATAL DB Error: "));
        ASSERT_EQ(lines.size(), 1) << run.errors.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(run.variant.says))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(run.database)) << lines[0].toStdString();
        const qsizetype shown = run.errors.indexOf(QLatin1String("the first main window is shown"));
        if (run.variant.foundAfterTheFirstWindow) {
            EXPECT_GE(shown, 0) << run.errors.toStdString();
            EXPECT_LT(shown, run.errors.indexOf(lines[0]));
        } else {
            EXPECT_LT(shown, 0) << run.errors.toStdString();
        }
        // Nothing written to the school's file: no layouts, no clean-up, no journal copied in.
        EXPECT_EQ(bytesOf(run.database), run.file);
        EXPECT_EQ(bytesOf(run.database + QStringLiteral("-wal")), run.journal);
        EXPECT_FALSE(QFile::exists(run.database + QStringLiteral("-journal")));
        // A file that opened has its location remembered, as nothing waits for the check.
        EXPECT_EQ(locationStored(run.root), run.variant.foundAfterTheFirstWindow);
    }
};

TEST_F(DamagedSchoolTest, EachDamagedCopyIsRefusedAsItIsOrOpensWhenSQLiteReadsItAsSound)
{
    const std::vector<Variant> table = variants();
    // A few copies at a time: each start waits mostly on its own file.
    constexpr std::size_t kAtOnce = 6;
    for (std::size_t first = 0; first < table.size(); first += kAtOnce) {
        std::vector<Start> runs;
        for (std::size_t i = first; i < std::min(table.size(), first + kAtOnce); ++i) {
            runs.emplace_back(table[i]);
            startOn(runs.back(), int(i));
        }
        for (Start& run : runs) {
            SCOPED_TRACE(run.variant.name);
            finish(run);
            if (run.variant.says) {
                expectRefused(run);
            } else {
                EXPECT_TRUE(opened(run.errors)) << run.errors.toStdString();
                EXPECT_FALSE(run.errors.contains(QLatin1String("FATAL")))
                    << run.errors.toStdString();
            }
        }
    }
}

// Damage the start does not read, found while a member window holds typed changes (the check
// held until they are typed): one message says what is damaged and that those changes cannot be
// stored in this file, nothing asks to save them, and the program ends as failed, the file as
// it was.
TEST_F(DamagedSchoolTest, DamageFoundWhileAMemberWindowHoldsTypedChangesEndsAfterOneMessage)
{
    const QString root = homeFile(QStringLiteral("typed"));
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString database = home + QStringLiteral("/data.kvd");
    makeSchool(database);
    spoilRootOf(database, "scanned");
    const QByteArray before = bytesOf(database);
    QProcessEnvironment env = environment(root, home);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
    env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), QStringLiteral("member"));
    env.insert(QStringLiteral("TALVORA_HOLD_CHECK_MS"), QStringLiteral("30000"));
    // The messages nobody sees on this platform are logged with the default answer they take.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("talvora.dialogs.unseen.info=true"));

    QProcess copy;
    start(copy, env);
    const bool ended = copy.waitForFinished(60000);
    stop(copy);
    const QString errors = QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_TRUE(ended) << errors.toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(copy.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("menu driver: typed into the member window")))
        << errors.toStdString();
    const QStringList shown =
        errors.split(QLatin1Char('\n')).filter(QLatin1String("unanswered message:"));
    ASSERT_EQ(shown.size(), 1) << errors.toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("\"FATAL DB Error\""))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("is damaged: the table [scanned]")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("cannot be stored in this file")))
        << shown[0].toStdString();
    // The window named as its title names it, the log quoting the quotes.
    EXPECT_TRUE(shown[0].contains(QLatin1String("in \\\"PatJo Baker\\\" cannot")))
        << shown[0].toStdString();
    EXPECT_EQ(bytesOf(database), before);
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-journal")));
}
