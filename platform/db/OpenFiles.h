// The database files this program's connections hold open, so that whatever writes a file the
// user chose can refuse one of them or their journals.
#pragma once

#include <QString>

namespace Db::OpenFiles {

// A connection opened `file` (a canonical path); until the matching remove().
void add(const QString& file);
void remove(const QString& file);

// The open file (canonical) that `path` names, itself or one of its journals, by name or as the
// same file; empty when it names none.
QString namedBy(const QString& path);

} // namespace Db::OpenFiles
