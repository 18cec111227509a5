// The shared icon list every menu and list draws from: loaded once at start-up from the
// background window's image list, each icon under its text key ("disk", "money", ...).
#pragma once

#include <QString>

class cVBALImageList;

namespace menus {

// The program-wide list, made on first use.
cVBALImageList& gIcons();
// How many icons loadMenuIcons put into it; the Windows menu adds its own beyond them.
int& gIconCount();

// Fills imageList with every image of the source under the source's keys, at the source's
// image size and the screen's colour depth; count := the number of images.
void loadMenuIcons(cVBALImageList& imageList, const cVBALImageList& source, int& count);

// The icon index of a key in gIcons(); -1 for an empty or unknown key.
int iconIndex(const QString& key);

} // namespace menus
