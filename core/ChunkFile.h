// Database pictures written out to files, and the tests for dropped pictures and the
// passport-photo shape.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

namespace Db {
class Recordset;
}

namespace chunkfile {

inline constexpr qint64 ChunkSize = 100000;

// The pieces a value of that many bytes is written in: the odd rest first, then whole chunks.
QList<qint64> chunkSizes(qint64 length);

// Writes the field of the current row to the file, replacing any old file. A Null value
// gives an empty file. False when the file could not be written; a failed write leaves no
// file behind, never a part of one.
bool blobtofile(const Db::Recordset& recordset, const QString& field, const QString& path);

// Width to height of 1 : 1.2, give or take two units.
bool isphotoshape(int height, int width);

// ".tiff", ".tif", ".wbmp", ".png", ".jpg", ".gif", ".bmp", any letter case: the picture
// files Qt's readers open here.
const QStringList& pictureExtensions();
bool ispicturefile(const QString& fileName);

// A bitmap, or exactly one local picture file when files are accepted.
bool ispicturedrop(const QMimeData* data, bool acceptFiles);
// The same for drops on lists, where only a single picture file will do.
bool ispicturedropobj(const QMimeData* data, bool acceptFiles);

} // namespace chunkfile
