// Where Talvora.conf says the school's file is. A file inside the home folder is kept relative
// to it, so that a home folder copied or moved is a whole school of its own and never opens the
// file of the folder it was copied from; a file outside stays where it was set.
#pragma once

#include <QString>

namespace DatabaseLocation {

// What the settings keep for the file at `path` (absolute) with the home folder `home`.
QString stored(const QString& path, const QString& home);

// The absolute file a kept location names with the home folder `home`; empty for an empty one.
// An absolute location from an older settings file that points into another home folder (one
// holding its own Talvora.conf: the folder this one was copied from), or into a folder no
// longer there, means this home's own file at the same place, when this home has that file.
QString resolved(const QString& kept, const QString& home);

} // namespace DatabaseLocation
