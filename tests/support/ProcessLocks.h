// The POSIX locks a process holds on a file, as the kernel lists them in /proc/locks: how a test
// sees whether the program still holds what keeps other programs from taking the school's file
// and its journals for unused.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Each lock of process `pid` on the file whose /proc/locks name is `file`, in one read of the list.
inline QStringList locksListed(qint64 pid, const QString& file)
{
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList held;
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234 128 128"; a waiting lock starts "1: ->".
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        if (f.size() == 8 && f[1] == QLatin1String("POSIX") && f[4] == QString::number(pid) &&
            f[5] == file)
            held << f[3] + QLatin1Char(' ') + f[6] + QLatin1Char(' ') + f[7];
    }
    // One process's locks on one file never overlap (the kernel merges them): a line twice is
    // the list read while it changed.
    held.removeDuplicates();
    return held;
}

// Each lock of process `pid` on the file at `path` as "READ 128 128" (kind, first and last
// byte), in the kernel's order; none when the file is not there. The kernel writes the list a
// page at each read, and other processes' locks taken or let go in between may make one read
// skip or repeat a line: the list is read until two reads in a row agree.
inline QStringList locksHeld(qint64 pid, const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const QString file = QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                           static_cast<unsigned long long>(st.st_ino));
    QStringList held = locksListed(pid, file);
    for (int reads = 0; reads < 50; ++reads) {
        QStringList again = locksListed(pid, file);
        if (again == held)
            break;
        held = std::move(again);
    }
    return held;
}
