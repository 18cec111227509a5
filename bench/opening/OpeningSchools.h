// The schools the opening benchmarks read, each written once per program run.
#pragma once

#include "bench/support/LargeSchool.h"
#include "bench/support/SchoolCache.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace OpeningSchools {

inline constexpr quint32 kSeed = 20241115;

// The file of the school of `members`, made on first use.
inline const QString& school(int members)
{
    static QTemporaryDir folder;
    static std::map<int, QString> written;
    auto it = written.find(members);
    if (it == written.end()) {
        const QString file =
            QDir(folder.path()).filePath(QStringLiteral("school%1.kvd").arg(members));
        SchoolCache::write(file, LargeSchoolSize::forMembers(members), kSeed);
        it = written.emplace(members, file).first;
    }
    return it->second;
}

// The school of `members` copied to `target`, as the program opens it: without the first-run
// wizard and without a login.
inline void placeForStart(int members, const QString& target)
{
    QFile::remove(target);
    QFile::copy(school(members), target);
    Db::Connection conn;
    conn.open(target, false);
    conn.execNative(QStringLiteral("delete from members where k = 'NEWINSTALL'"));
    const QString instructor =
        conn.scalarNative(QStringLiteral("select k from members order by id limit 1")).toString();
    conn.execNative(QStringLiteral("update [System Variables] set value = ?1 where variable = "
                                   "'Instructor'"),
                    {instructor});
    conn.execNative(QStringLiteral("update members set canlogin = 0"));
}

} // namespace OpeningSchools
