// The schools the opening benchmarks read, each written once per program run.
#pragma once

#include "bench/support/SchoolCache.h"

#include <QDir>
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

} // namespace OpeningSchools
