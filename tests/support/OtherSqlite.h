// Another program on the school's file through SQLite, running beside the program for as long as
// a test needs it: the sqlite3 shell in a process of its own, given statements one batch at a
// time, each answered before the next (so that a read transaction it opens stays open between
// batches, as a report tool's does). It waits for locks as such a program does.
#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

class OtherSqlite
{
public:
    explicit OtherSqlite(const QString& database)
    {
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"),
                                                  QStringLiteral(".timeout 10000"), database});
        EXPECT_TRUE(m_shell.waitForStarted(10000));
    }
    ~OtherSqlite()
    {
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(30000))
            m_shell.kill();
        m_shell.waitForFinished(10000);
    }
    OtherSqlite(const OtherSqlite&) = delete;
    OtherSqlite& operator=(const OtherSqlite&) = delete;

    // Runs `sql` (statements ended by ';') and returns what they printed, once they have ended.
    QString run(const QString& sql)
    {
        const QString mark = QStringLiteral("done-%1").arg(++m_batches);
        m_shell.write((sql + QStringLiteral("\nSELECT '%1';\n").arg(mark)).toUtf8());
        QByteArray out;
        while (!out.contains(mark.toUtf8())) {
            if (!m_shell.waitForReadyRead(30000)) {
                ADD_FAILURE() << "the other program did not answer: "
                              << m_shell.readAllStandardError().toStdString();
                return {};
            }
            out += m_shell.readAllStandardOutput();
        }
        const QByteArray errors = m_shell.readAllStandardError();
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        return QString::fromUtf8(out.left(out.indexOf(mark.toUtf8()))).trimmed();
    }

private:
    QProcess m_shell;
    int m_batches = 0;
};
