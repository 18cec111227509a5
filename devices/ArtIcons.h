// The art and belt icons every list shows at 16 × 16: one keyed list, a belt's icon under the
// belt's key and an art's under "art|" and the art's key, read from the icon files the belts and
// arts name.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

class cVBALImageList;

namespace Db {
class Connection;
}

namespace ArtIcons {

inline constexpr int Size = 16;
// Where a picture request falls back to; nothing is stored under it.
inline constexpr const char* MissingKey = "missing";

QString artKey(const QString& art);

// An empty list of 16 × 16 pictures at the screen's colour depth.
void create(cVBALImageList& list);

// Empties the list and adds every belt's icon, then every art's. A belt or art without an icon
// file is passed over; a file that cannot be read leaves its key without a picture, is logged,
// and the filling goes on. Database errors reach the caller.
void fill(cVBALImageList& list, Db::Connection& conn);

// 0-based index of the key, -1 when absent.
int findicon(const cVBALImageList& list, const QString& key);
// Adds the icon file under the key; its index, or -1 (nothing added) when the file cannot be
// read.
int addicon(cVBALImageList& list, const QString& key, const QString& iconFile);
// Replaces the key's picture with the icon file's (adds it when absent).
int SetIcon(cVBALImageList& list, const QString& key, const QString& iconFile);
// Replaces the key's picture with the image (adds it when absent); -1 for a null image.
int updateicon(cVBALImageList& list, const QString& key, const QImage& image);
// The key's picture, else the one under "missing", else a null picture.
QPixmap getbitmap16(const cVBALImageList& list, const QString& key);
QIcon geticon16(const cVBALImageList& list, const QString& key);

} // namespace ArtIcons
