// Files written for the user that hold members' data (merge files, merged documents, exports,
// report files) are readable and writable by their owner alone, as the database is.
#pragma once

#include <QFileDevice>
#include <QString>

namespace PrivateFile {

inline constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser;

// On a file just opened for writing, before any data goes in; false, logged, when refused.
bool restrict(QFileDevice& file);
// On a file written by a library that opens it itself.
bool restrict(const QString& path);

} // namespace PrivateFile
