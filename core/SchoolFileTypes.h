// The school's file and its journals known to the type database by their names, so that no list
// of files (Qt's own file dialogs, the one inside its print dialog included) guesses their type
// from their first bytes: that opens and closes them, and closing any descriptor of a file drops
// every lock this process holds on it. A freedesktop type of the program's own names them, in a
// data folder put first in the list the type database reads.
#pragma once

#include <QString>

namespace SchoolFileTypes {

// Names "*.kvd" and its journals, and `schoolFile`'s own name and its journals' whatever it is
// called (and those of the file it links to); written in `folder` (a folder of this session's
// own). Call before the file opens.
void install(const QString& folder, const QString& schoolFile);

// The folder install() uses for this user's session; empty when the user has none.
QString sessionFolder();

} // namespace SchoolFileTypes
