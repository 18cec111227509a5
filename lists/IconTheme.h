// The program's icons by key ("disk", "printer", "students", the window icon "fist"), drawn
// from the installed freedesktop icon theme through one table, with a drawn stand-in where
// the theme lacks an icon. The program ships no artwork of its own.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class cVBALImageList;

namespace IconTheme {

inline constexpr const char* ThemeName = "breeze";

// The keys of the shared menu and list icons, in the order the shared icon list holds them.
const QStringList& menuIconKeys();

// The theme icon a key stands for; empty for an unknown key. Keys compare without case, so
// window icon names ("FIST") find their entries too.
QString themeIconName(const QString& key);

// Whether the installed theme has the key's icon (else it is drawn).
bool inTheme(const QString& key);

// The key's icon at that size: the theme's, or the drawn stand-in. Keys ending in "-off" are
// their partner's icon in the disabled look.
QPixmap pixmap(const QString& key, int size);
QIcon icon(const QString& key);

// The stand-in: a coloured tile that differs from key to key.
QPixmap drawnPixmap(const QString& key, int size);

// Fills a list with every menu icon under its key, at size × size pixels and the screen's
// colour depth; answers the number of icons.
int fillStandardIcons(cVBALImageList& list, int size = 16);

} // namespace IconTheme
