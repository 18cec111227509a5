/*
 * Writes a binary field of a record to a file, and tells whether a size, a file name or a drop
 * suits a picture. The writer takes its piece lengths from chunkSizes, while both drop tests share
 * one check for a single local file, which goes by the extension list.
 */
#include "core/ChunkFile.h"

#include "platform/db/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QUrl>

namespace chunkfile {

// The odd piece comes first: two chunks and 5 bytes give 5, ChunkSize, ChunkSize. The sizes always
// add up to the length.
QList<qint64> chunkSizes(qint64 length)
{
    QList<qint64> sizes;
    if (length <= 0)
        return sizes;
    if (const qint64 rest = length % ChunkSize)
        sizes << rest;
    for (qint64 i = 0; i < length / ChunkSize; ++i)
        sizes << ChunkSize;
    return sizes;
}

bool blobtofile(const Db::Recordset& recordset, const QString& field, const QString& path)
{
    // Read before touching the old file, so a bad field name leaves it in place.
    const QVariant value = recordset.value(field);
    // A null field becomes no bytes, so the loop below writes nothing and an empty file is
    // committed.
    const QByteArray bytes = value.isNull() ? QByteArray() : value.toByteArray();

    const QFileInfo old(path);
    // exists() follows a link and is false for a broken one, so links are tested too. Removing
    // takes the link, not its target.
    if ((old.exists() || old.isSymLink()) && !QFile::remove(path))
        return false;

    // Written beside the target and renamed into place, so icons never load from a torn file.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 offset = 0;
    for (const qint64 size : chunkSizes(bytes.size())) {
        if (file.write(bytes.constData() + offset, size) != size) {
            file.cancelWriting();
            return false;
        }
        offset += size;
    }
    return file.commit();
}

bool isphotoshape(int height, int width)
{
    // Whole-number form of Int(width * 1.2), floor for negative widths too.
    const qint64 scaled = 6LL * width;
    // Width 101 gives 606 / 5 = 121, so heights 119 to 123 pass. Division rounds towards zero, so
    // width -1 gives -1 and is lowered to -2.
    qint64 target = scaled / 5;
    if (scaled % 5 < 0)
        --target;
    return target - 2 <= height && height <= target + 2;
}

const QStringList& pictureExtensions()
{
    static const QStringList extensions{QStringLiteral(".tiff"), QStringLiteral(".tif"),
                                        QStringLiteral(".wbmp"), QStringLiteral(".png"),
                                        QStringLiteral(".jpg"),  QStringLiteral(".gif"),
                                        QStringLiteral(".bmp")};
    return extensions;
}

bool ispicturefile(const QString& fileName)
{
    // Lowered once so that PHOTO.JPG matches; .jpeg is not in the list and does not.
    const QString lower = fileName.toLower();
    for (const QString& extension : pictureExtensions()) {
        if (lower.endsWith(extension))
            return true;
    }
    return false;
}

namespace {

bool isSinglePictureFile(const QMimeData* data, bool acceptFiles)
{
    if (!data->hasUrls() || !acceptFiles)
        return false;
    const QList<QUrl> urls = data->urls();
    // Two files dropped together are refused, even if both are pictures.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    return ispicturefile(urls.first().toLocalFile());
}

} // namespace

bool ispicturedrop(const QMimeData* data, bool acceptFiles)
{
    if (!data)
        return false;
    // Image data is accepted whatever acceptFiles says; that flag governs only dropped files.
    if (data->hasImage())
        return true;
    return isSinglePictureFile(data, acceptFiles);
}

// Unlike ispicturedrop, this does not accept bare image data: only a single picture file will do.
bool ispicturedropobj(const QMimeData* data, bool acceptFiles)
{
    return data && isSinglePictureFile(data, acceptFiles);
}

} // namespace chunkfile
