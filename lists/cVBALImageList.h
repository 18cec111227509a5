// A list of small images of one size, each under a text key, so that menus and lists can ask
// for an icon by name. Errors are numbered run-time errors (9: index out of range, 457:
// duplicate key).
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

class cVBALImageList
{
public:
    enum ImageType
    {
        Bitmap = 0,
        Icon = 1,
        Cursor = 2
    };

    cVBALImageList() = default;
    ~cVBALImageList() = default;
    cVBALImageList(const cVBALImageList&) = delete;
    cVBALImageList& operator=(const cVBALImageList&) = delete;

    // Bits per pixel of the display.
    static int SystemColourDepth();

    // Size and colour depth take effect at the next Create.
    int IconSizeX() const { return m_sizeX; }
    void setIconSizeX(int pixels) { m_sizeX = pixels; }
    int IconSizeY() const { return m_sizeY; }
    void setIconSizeY(int pixels) { m_sizeY = pixels; }
    int ColourDepth() const { return m_depth; }
    void setColourDepth(int bitsPerPixel) { m_depth = bitsPerPixel; }

    // Replaces any list by an empty one of the current size; false (and no list) when the
    // size is not usable.
    bool Create();
    void destroy();
    void clear() { Create(); }
    // Non-zero while a list exists; a new list gets a new handle.
    quintptr hIml() const { return m_handle; }

    int ImageCount() const { return int(m_images.size()); }

    // A number picks the image of that 0-based index; anything else is a key ("" finds the
    // first image without a key). -1 when nothing matches.
    int ItemIndex(const QVariant& key) const;
    bool KeyExists(const QString& key) const;
    // Keys by 1-based image number; outside 1..ImageCount raises error 9.
    QString ItemKey(int number) const;
    void setItemKey(int number, const QString& key);

    void RemoveImage(const QVariant& key);
    // Copies (or exchanges) the source image onto the destination, and exchanges the keys.
    void SwapOrCopyImage(const QVariant& sourceKey, const QVariant& destinationKey, bool swap);

    // Adds an image at the list's size. A bitmap is masked by backColor, or when that is
    // invalid by the colour of its top-left pixel (unless that pixel is already transparent);
    // icons and cursors keep their own transparency. With keyAfter (other than the number 0) the
    // image is inserted at the index keyAfter names, which must exist. False without a list, for a
    // null image, or when keyAfter names nothing. A non-empty key another image carries raises
    // error 457 once the image is in the list.
    bool AddFromHandle(const QImage& image, ImageType type, const QString& key = {},
                       const QColor& backColor = {}, const QVariant& keyAfter = {});
    // The same from a picture file; mapSysColors turns the classic 3D greys into the palette's.
    bool AddFromFile(const QString& fileName, ImageType type, const QString& key = {},
                     bool mapSysColors = false, const QColor& backColor = {},
                     const QVariant& keyAfter = {});
    // One image-sized cell of a larger picture.
    bool AddFromPictureBox(const QImage& picture, const QString& key, int leftPixels, int topPixels,
                           const QColor& backColor = {});

    // Null when the key names no image.
    QPixmap ItemPicture(const QVariant& key) const;
    QIcon ItemCopyOfIcon(const QVariant& key) const;
    QImage image(int index) const;

    // Draws one image normally, blended for selected or cut, or in the disabled look. With an
    // external list, the image of the same index is drawn from that list.
    void DrawImage(const QVariant& key, QPainter& painter, int x, int y, bool selected = false,
                   bool cut = false, bool disabled = false,
                   const QColor& cutDitherColour = QColor(Qt::white),
                   const cVBALImageList* external = nullptr) const;

    // The images from the first key to the last side by side on the background colour.
    QPixmap ImagePictureStrip(const QVariant& startKey, const QVariant& endKey,
                              const QColor& backColor) const;

private:
    [[noreturn]] static void raise(int number, const QString& description);
    void checkNumber(int number) const;
    void storeKey(int index, const QString& key);
    QImage fitted(const QImage& image) const;

    int m_sizeX = 16;
    int m_sizeY = 16;
    int m_depth = 32;
    quintptr m_handle = 0;
    QList<QImage> m_images;
    QStringList m_keys;
};
