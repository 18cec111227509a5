// The schools the opening benchmarks read, each written once per program run.
#pragma once

#include "bench/support/LargeSchool.h"
#include "bench/support/SchoolCache.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <utility>

namespace OpeningSchools {

inline constexpr quint32 kSeed = 20241115;
inline constexpr quint32 kChainSeed = 20261216;

// The school of `members`, made on first use: the file and its keys.
struct Written
{
    QString file;
    LargeSchoolKeys keys;
};

inline const Written& written(int members, bool chain)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, bool>, Written> schools;
    auto it = schools.find({members, chain});
    if (it == schools.end()) {
        LargeSchoolSize size = LargeSchoolSize::forMembers(members);
        quint32 seed = kSeed;
        if (chain) {
            size.locations = 3;
            size.locationShares = {2, 5, 10};
            seed = kChainSeed;
        }
        const QString file = QDir(folder.path())
                                 .filePath(QStringLiteral("school%1%2.kvd")
                                               .arg(members)
                                               .arg(chain ? QStringLiteral("chain") : QString()));
        LargeSchoolKeys keys = SchoolCache::write(file, size, seed);
        it = schools.emplace(std::pair{members, chain}, Written{file, std::move(keys)}).first;
    }
    return it->second;
}

// The file of the school of `members`, made on first use.
inline const QString& school(int members)
{
    return written(members, false).file;
}

// The school of `members` whose locations share them 2 : 5 : 10, as a chain's head office holds
// most (bench_growth's, kept in the same cache).
inline const Written& chainSchool(int members)
{
    return written(members, true);
}

// The school in `source` copied to `target`, as the program opens it: without the first-run
// wizard and without a login.
inline void placeForStart(const QString& source, const QString& target)
{
    QFile::remove(target);
    QFile::copy(source, target);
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
