// The tutorials under Help > Show Me: the files of the "Show Me" folder of the home folder
// and its subfolders, read once per menu bar, and opened with the desktop's viewer. Programs
// and scripts in that folder are never run.
#pragma once

#include <QString>

class PopupMenu;

namespace menus {

// The folder the tutorials are read from.
QString showMeFolder();

// Fills Help > Show Me the first time the Help menu opens.
void fillShowMeMenu(PopupMenu& menubar);
// Adds the folder's subfolders (those with files below them) and files under parent; returns
// how many files it added, here and below. 0 when the path does not exist.
int addShowMeFolder(PopupMenu& menubar, int parent, const QString& path);

// Opens a tutorial with the desktop's viewer; a program, a script or a desktop entry is
// refused with a message, and so is a file the desktop cannot open.
void openShowMe(const QString& path);

} // namespace menus
