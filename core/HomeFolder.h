// The program folder: TALVORA_HOME when set, else the user's application data folder. The
// default database, reports, merge data and downloads live here.
#pragma once

#include <QString>

namespace HomeFolder {

// The folder, created when missing.
QString path();
QString filePath(const QString& name);

} // namespace HomeFolder
