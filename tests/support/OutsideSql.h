// The school's file as another program on the same machine uses it (a scan server, staff with
// sqlite3): a statement run by the sqlite3 shell in a process of its own, which waits for locks
// the way such a program does rather than giving up at once while the program copies its log.
#pragma once

#include <QProcess>
#include <QString>

inline QString outsideSql(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, sql});
    shell.waitForFinished(30000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}
