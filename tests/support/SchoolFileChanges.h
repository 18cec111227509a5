// What staff do to the school's file from outside while the program has it open: restore an
// older copy over it, put another school's file in its place, delete it, remove its folder, or
// remove the folder and make it again with the copy in it.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>

// As `mv` puts a file in place: in one step.
inline void renameOver(const QString& from, const QString& to)
{
    ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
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
