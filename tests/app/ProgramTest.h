// The program itself, started as its user starts it: its own home, settings and runtime
// folders, on the offscreen platform.
#pragma once

#include "tests/support/BrokenDatabases.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

// The school after its first-run set-up, with a family of three at its one location.
inline constexpr const char* kBakerSchool =
    "INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.f1', 'Baker');"
    "INSERT INTO dojangs (db, k, dojang) VALUES ('HQ', 'HQ.d1', 'Main Hall');"
    "UPDATE members SET k = 'HQ.1', [Given Names] = 'Pat', Surname = 'Baker', Family = 'HQ.f1',"
    " dojang = 'HQ.d1' WHERE k = 'NEWINSTALL';"
    "UPDATE [System Variables] SET value = 'HQ.1' WHERE variable = 'Instructor';"
    "UPDATE [System Variables] SET value = 'Baker Karate' WHERE variable = 'Organisation';"
    "INSERT INTO [Instructor Display] VALUES ('HQ.1', 'HQ.d1');"
    "INSERT INTO members (db, k, [Given Names], Surname, Family, dojang, active) VALUES"
    " ('HQ', 'HQ.2', 'Robin', 'Baker', 'HQ.f1', 'HQ.d1', 1),"
    " ('HQ', 'HQ.3', 'Sam', 'Baker', 'HQ.f1', 'HQ.d1', 1);";

class ProgramTest : public TalvoraTest
{
protected:
    // The environment of a copy started by its user: its own settings and runtime folders.
    QProcessEnvironment environment(const QString& root, const QString& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALVORA_HOME", home);
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_RUNTIME_DIR", runtimeFolder(root));
        return env;
    }
    static QString runtimeFolder(const QString& root)
    {
        const QString runtime = root + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return runtime;
    }
    // Another program holding the database in a write transaction: the sqlite3 shell. A lock
    // held by this test process would not do, because closing any of this process's handles on
    // the file (reading its bytes) drops the process's locks on it.
    static bool holdLock(QProcess& holder, const QString& database)
    {
        holder.start(QStringLiteral("sqlite3"), {database});
        holder.write("begin exclusive;\nselect 'held';\n");
        return QTest::qWaitFor(
            [&] {
                holder.waitForReadyRead(100);
                return holder.readAllStandardOutput().contains("held");
            },
            10000);
    }
    static void release(QProcess& holder)
    {
        holder.write("rollback;\n");
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    }
    static void start(QProcess& copy, const QProcessEnvironment& env, const QStringList& args = {})
    {
        copy.setProgram(QStringLiteral(TALVORA_EXE));
        copy.setArguments(args);
        copy.setProcessEnvironment(env);
        copy.start();
    }
    // Until standard error holds `text`, or the copy has ended.
    static bool waitToSay(QProcess& copy, const QString& text, QString& errors)
    {
        return QTest::qWaitFor(
                   [&] {
                       errors += QString::fromLocal8Bit(copy.readAllStandardError());
                       return errors.contains(text) || copy.state() == QProcess::NotRunning;
                   },
                   60000) &&
               errors.contains(text);
    }
    // As waitToSay, and the copy still running once it has said it.
    static bool waitToSee(QProcess& copy, QString& errors, const QString& line)
    {
        return waitToSay(copy, line, errors) && copy.state() == QProcess::Running;
    }
    // Waits up to `waitMs` for the copy to end by itself, then checks that it ended with success;
    // gives `errors` with the rest of its standard error added.
    static QString endsWithSuccess(QProcess& copy, QString errors, int waitMs)
    {
        const bool ended = copy.waitForFinished(waitMs);
        stop(copy);
        errors += QString::fromLocal8Bit(copy.readAllStandardError());
        EXPECT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
        return errors;
    }
    // Ends a copy still running when the test is over.
    static void stop(QProcess& copy)
    {
        if (copy.state() != QProcess::NotRunning) {
            copy.kill();
            copy.waitForFinished();
        }
    }
    // The Baker school in a home of its own under the test's folder.
    QString bakerSchool(const QString& name) const
    {
        const QString home = homeFile(name);
        QDir().mkpath(home);
        copySchemaDatabase(QDir(home).filePath(QStringLiteral("data.kvd")),
                           QString::fromLatin1(kBakerSchool));
        return home;
    }
    // The Baker school in `name`/home run by the program, its menu driver choosing `items` (after
    // "wait", once the test makes `go`) and answering every box at once.
    struct DrivenSchool
    {
        QString root;
        QString home;
        QString path;
        QString go;
    };
    DrivenSchool startDriven(QProcess& copy, const QString& name, const QString& items) const
    {
        DrivenSchool s;
        s.root = homeFile(name);
        s.home = bakerSchool(name + QStringLiteral("/home"));
        s.path = s.home + QStringLiteral("/data.kvd");
        s.go = s.root + QStringLiteral("/go");
        QProcessEnvironment env = environment(s.root, s.home);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVORA_MENU_DRIVER));
        env.insert(QStringLiteral("TALVORA_DRIVE_ITEM"), items);
        env.insert(QStringLiteral("TALVORA_DRIVE_WAIT"), s.go);
        env.insert(QStringLiteral("TALVORA_DRIVE_BOXES"), QStringLiteral("0"));
        start(copy, env);
        return s;
    }
    // Whether any settings file under `root` remembers a database location.
    static bool locationStored(const QString& root)
    {
        QDirIterator it(root, {"*.conf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // An ini file writes the space of a key as %20.
            const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (text.contains("DB Location") || text.contains("DB%20Location"))
                return true;
        }
        return false;
    }
};
