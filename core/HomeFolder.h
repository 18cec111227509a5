// The program folder: TALVORA_HOME when set, else the user's application data folder. The
// default database, reports, merge data and downloads live here; a folder named by TALVORA_HOME
// holds the settings file too, so that it is a whole installation of its own.
#pragma once

#include <QString>

namespace HomeFolder {

// The folder, absolute, created when missing. A relative TALVORA_HOME is taken from the current
// folder at its first use and written back absolute, so that a later change of the current
// folder (the start-up moves into the home folder) cannot move the home folder with it.
QString path();
QString filePath(const QString& name);

// Whether TALVORA_HOME names the folder.
bool isNamed();

} // namespace HomeFolder
