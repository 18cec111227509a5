// What staff do to the school's file from outside while the program has it open: put an older
// copy or another school's file in its place (as `mv` does), delete it, remove its folder, or
// remove the folder and make it again with the copy in it. (A copy written into the file itself,
// as `cp` does, is not among them: nothing tells it from another SQLite program's work.)
#pragma once

#include "platform/db/MovedFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <functional>

// As `mv` puts a file in place: in one step.
inline void renameOver(const QString& from, const QString& to)
{
    ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

// As `cp` writes a file: by another program (a descriptor of the file opened and closed in the
// process that holds it would take the process's locks with it).
inline void runOutside(const QString& program, const QStringList& arguments)
{
    QProcess::execute(program, arguments);
}

struct SchoolFileChange
{
    const char* name;
    // Done to the file at `path` in `folder`; `older` and `other` lie outside the folder.
    std::function<void(const QString& path, const QString& folder, const QString& older,
                       const QString& other)>
        change;
    bool leavesAFile = true;
};

// What the path names once the change is made.
inline Db::AtPath atPathAfter(const SchoolFileChange& change)
{
    return change.leavesAFile ? Db::AtPath::AnotherFile : Db::AtPath::Nothing;
}

inline const SchoolFileChange kSchoolFileChanges[] = {
    {"replaced by an older copy", [](const QString& path, const QString&, const QString& older,
                                     const QString&) { renameOver(older, path); }},
    {"replaced by another school's file", [](const QString& path, const QString&, const QString&,
                                             const QString& other) { renameOver(other, path); }},
    {"deleted",
     [](const QString& path, const QString&, const QString&, const QString&) {
         QFile::remove(path);
     },
     false},
    {"its folder removed",
     [](const QString&, const QString& folder, const QString&, const QString&) {
         QDir(folder).removeRecursively();
     },
     false},
    {"its folder removed and made again",
     [](const QString& path, const QString& folder, const QString& older, const QString&) {
         QDir(folder).removeRecursively();
         QDir().mkpath(folder);
         QFile::copy(older, path);
     }},
};
