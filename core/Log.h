// The program's log: talvora.log in the home folder, one time-stamped line per message of the
// program's logging categories (talvora.*) and every warning of Qt's, rotated at 1 MB with
// three old files kept. It records errors, the start-up and the database path; never a
// password, a digest or a member's personal details.
#pragma once

#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <QString>

namespace Log {

// Starts writing the log; lines still go to standard error as before. Safe to call again.
void install();
// Stops writing the log and closes the file.
void uninstall();
// From now on the lines wait in memory until writeHeld(): a start refused before the school's
// file is open makes nothing in the home folder (its lines still go to standard error).
void holdLines();
// Writes the lines held, and every line after them, to the file.
void writeHeld();
// Closes the file so that the next line opens it again, in the home folder of that moment.
void reopen();

QString filePath();
// The size at which the file is rotated: talvora.log becomes talvora.log.1, .1 becomes .2,
// .2 becomes .3 and the oldest is dropped.
qint64 maxSize();
// Tests: a smaller limit, so that rotation can be seen without writing a megabyte.
void setMaxSize(qint64 bytes);

} // namespace Log
