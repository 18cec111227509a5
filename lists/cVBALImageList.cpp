/*
 * Holds pictures of one common size, each with an optional text key, in two lists that run in
 * parallel: the picture and the key at an index belong together. Create has to succeed before
 * pictures can be added or removed, because those methods do nothing while the handle is zero.
 * Files and picture parts both go through AddFromHandle, which makes the mask colour transparent,
 * scales to the list's size and inserts. Drawing and lookups by key turn the key into an index
 * with ItemIndex.
 */
#include "lists/cVBALImageList.h"

#include "core/RunTimeError.h"
#include "platform/db/NumberTypes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace {

// Counting starts at 1 because a handle of zero marks a list that has not been created.
std::atomic<quintptr> nextHandle{1};

bool isNumber(const QVariant& value)
{
    return Db::isNumberType(value.typeId());
}

// The greys of classic 3D bitmaps become the palette's shades of the same roles.
void mapSystemColours(QImage& image)
{
    const QPalette palette = QGuiApplication::palette();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QRgb light = palette.color(QPalette::Midlight).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The colour is compared without its alpha, and the alpha is put back afterwards, so a
            // half-transparent grey is mapped and stays half transparent.
            const QRgb rgb = line[x] & RGB_MASK;
            const QRgb alpha = line[x] & ~RGB_MASK;
            if (rgb == qRgb(128, 128, 128))
                line[x] = alpha | (shadow & RGB_MASK);
            else if (rgb == qRgb(192, 192, 192))
                line[x] = alpha | (face & RGB_MASK);
            else if (rgb == qRgb(223, 223, 223))
                line[x] = alpha | (light & RGB_MASK);
        }
    }
}

QImage blended(const QImage& image, QColor colour)
{
    // The copy shares its pixels until the painter writes, which detaches it, so the caller's
    // picture is not changed.
    QImage result = image;
    QPainter painter(&result);
    // SourceAtop keeps the picture's own alpha, so the tint falls on its visible pixels and not on
    // the transparent ground. Alpha 128 of 255 makes it about half strength.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    colour.setAlpha(128);
    painter.fillRect(result.rect(), colour);
    return result;
}

} // namespace

int cVBALImageList::SystemColourDepth()
{
    // Without a GUI application there is no screen to ask, so the type of the application object
    // is tested first and 32 is the answer.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->depth();
    }
    return 32;
}

bool cVBALImageList::Create()
{
    // The old pictures and keys go even when the size is then refused, and the list is left
    // without a handle.
    destroy();
    if (m_sizeX <= 0 || m_sizeY <= 0)
        return false;
    m_handle = nextHandle++;
    return true;
}

void cVBALImageList::destroy()
{
    m_handle = 0;
    m_images.clear();
    m_keys.clear();
}

// Turns a key into a zero-based index, or -1 when nothing matches. A number is itself the index,
// while text is compared with the stored keys, so the text "2" looks for a key and not for the
// third picture. Empty text finds the first picture that has no key.
int cVBALImageList::ItemIndex(const QVariant& key) const
{
    if (isNumber(key)) {
        // Rounding down makes 1.9 index 1, and makes -0.5 become -1, which is refused, where
        // cutting off the fraction would have given 0.
        const double n = std::floor(key.toDouble());
        return n >= 0 && n < ImageCount() ? int(n) : -1;
    }
    const QString text = key.toString();
    for (int i = 0; i < ImageCount(); ++i) {
        if (m_keys.at(i) == text)
            return i;
    }
    return -1;
}

bool cVBALImageList::KeyExists(const QString& key) const
{
    return ItemIndex(key) != -1;
}

QString cVBALImageList::ItemKey(int number) const
{
    // Numbers count from 1 here and in setItemKey, unlike the numeric keys of ItemIndex: number 1
    // is index 0.
    checkNumber(number);
    return m_keys.at(number - 1);
}

void cVBALImageList::setItemKey(int number, const QString& key)
{
    checkNumber(number);
    storeKey(number - 1, key);
}

void cVBALImageList::RemoveImage(const QVariant& key)
{
    if (!m_handle)
        return;
    const int index = ItemIndex(key);
    if (index == -1)
        return;
    // Both lists lose the same index, or the keys behind it would belong to the wrong pictures.
    m_images.removeAt(index);
    m_keys.removeAt(index);
}

void cVBALImageList::SwapOrCopyImage(const QVariant& sourceKey, const QVariant& destinationKey,
                                     bool swap)
{
    const int source = ItemIndex(sourceKey);
    const int destination = ItemIndex(destinationKey);
    if (source == -1 || destination == -1)
        return;
    if (swap)
        m_images.swapItemsAt(source, destination);
    else
        m_images[destination] = m_images.at(source);
    m_keys.swapItemsAt(source, destination);
}

bool cVBALImageList::AddFromHandle(const QImage& image, ImageType type, const QString& key,
                                   const QColor& backColor, const QVariant& keyAfter)
{
    if (!m_handle || image.isNull())
        return false;
    int position = ImageCount();
    // An invalid value or a numeric zero means that no place was asked for, and the picture goes
    // to the end. In an empty list the value is not looked up at all; otherwise an unknown key
    // refuses the picture.
    const bool keyAfterGiven =
        keyAfter.isValid() && !(isNumber(keyAfter) && keyAfter.toDouble() == 0.0);
    if (keyAfterGiven && ImageCount() > 0) {
        position = ItemIndex(keyAfter);
        if (position == -1)
            return false;
    }

    QImage cell = image.convertToFormat(QImage::Format_ARGB32);
    // A bitmap whose corner is already transparent carries its own mask.
    if (type == Bitmap && (backColor.isValid() || qAlpha(cell.pixel(0, 0)) != 0)) {
        // Without a background colour the top left pixel gives the mask. All pixels of exactly
        // that colour turn transparent, wherever they lie: a white corner also clears white areas
        // inside the drawing.
        const QRgb mask = (backColor.isValid() ? backColor.rgb() : cell.pixel(0, 0)) & RGB_MASK;
        for (int y = 0; y < cell.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < cell.width(); ++x) {
                if ((line[x] & RGB_MASK) == mask)
                    line[x] = 0;
            }
        }
    }
    // Scaling comes after masking, because smooth scaling mixes neighbouring colours and the exact
    // comparison above would then miss the edges.
    cell = fitted(cell);
    if (cell.isNull())
        return false;

    m_images.insert(position, cell);
    // The empty key makes room at the index, since storeKey overwrites an existing place and does
    // not insert one.
    m_keys.insert(position, QString());
    storeKey(position, key);
    return true;
}

bool cVBALImageList::AddFromFile(const QString& fileName, ImageType type, const QString& key,
                                 bool mapSysColors, const QColor& backColor,
                                 const QVariant& keyAfter)
{
    if (!m_handle)
        return false;
    QImage loaded;
    if (type == Bitmap) {
        loaded.load(fileName);
    } else {
        // Icon files hold several sizes: take the one nearest the list's.
        const QIcon icon(fileName);
        const QList<QSize> sizes = icon.availableSizes();
        // A file that offers no icon sizes is tried as an ordinary picture. The icon's pixmap can
        // be smaller than the size asked for; AddFromHandle then scales it.
        if (!sizes.isEmpty())
            loaded = icon.pixmap(QSize(m_sizeX, m_sizeY)).toImage();
        else
            loaded.load(fileName);
    }
    if (loaded.isNull())
        return false;
    // The mapping reads each pixel as a 32-bit value, so the format must be settled first.
    loaded = loaded.convertToFormat(QImage::Format_ARGB32);
    // Mapping runs before masking, so the mask is compared with the mapped colours, and a corner
    // pixel used as the mask is read after mapping.
    if (mapSysColors)
        mapSystemColours(loaded);
    return AddFromHandle(loaded, type, key, backColor, keyAfter);
}

bool cVBALImageList::AddFromPictureBox(const QImage& picture, const QString& key, int leftPixels,
                                       int topPixels, const QColor& backColor)
{
    if (!m_handle || picture.isNull())
        return false;
    // The part cut out always has the list's size; where it reaches beyond the picture, QImage
    // fills in zero pixels.
    return AddFromHandle(picture.copy(leftPixels, topPixels, m_sizeX, m_sizeY), Bitmap, key,
                         backColor);
}

QPixmap cVBALImageList::ItemPicture(const QVariant& key) const
{
    const int index = ItemIndex(key);
    return index == -1 ? QPixmap() : QPixmap::fromImage(m_images.at(index));
}

QIcon cVBALImageList::ItemCopyOfIcon(const QVariant& key) const
{
    const QPixmap picture = ItemPicture(key);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QImage cVBALImageList::image(int index) const
{
    return index >= 0 && index < ImageCount() ? m_images.at(index) : QImage();
}

void cVBALImageList::DrawImage(const QVariant& key, QPainter& painter, int x, int y, bool selected,
                               bool cut, bool disabled, const QColor& cutDitherColour,
                               const cVBALImageList* external) const
{
    // The key is looked up in this list even when another list supplies the picture, so both must
    // hold their pictures in the same order.
    const int index = ItemIndex(key);
    QImage picture = (external ? external : this)->image(index);
    if (index == -1 || picture.isNull())
        return;
    // The disabled look wins over selected and cut, and selected wins over cut.
    if (disabled) {
        const QPixmap normal = QPixmap::fromImage(picture);
        painter.drawPixmap(x, y, QIcon(normal).pixmap(normal.size(), QIcon::Disabled));
        return;
    }
    if (selected)
        picture = blended(picture, QGuiApplication::palette().color(QPalette::Highlight));
    else if (cut)
        picture = blended(picture, cutDitherColour);
    painter.drawImage(x, y, picture);
}

QPixmap cVBALImageList::ImagePictureStrip(const QVariant& startKey, const QVariant& endKey,
                                          const QColor& backColor) const
{
    const int first = ItemIndex(startKey);
    const int last = ItemIndex(endKey);
    // An unknown end key gives -1, which is below any valid start, so the second test catches it
    // as well as a reversed range.
    if (first == -1 || last < first)
        return {};
    // With indexes 2 to 4 and a width of 16 the strip is 48 pixels wide, and the pictures start at
    // 0, 16 and 32.
    QPixmap strip((last - first + 1) * m_sizeX, m_sizeY);
    strip.fill(backColor);
    QPainter painter(&strip);
    for (int i = first; i <= last; ++i)
        painter.drawImage((i - first) * m_sizeX, 0, m_images.at(i));
    return strip;
}

void cVBALImageList::raise(int number, const QString& description)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    throw RunTimeError(number, description, program + QStringLiteral(".vbalImageList"));
}

void cVBALImageList::checkNumber(int number) const
{
    if (number < 1 || number > ImageCount())
        raise(9, QStringLiteral("There is no picture %1 in the list of %2 pictures.")
                     .arg(number)
                     .arg(ImageCount()));
}

void cVBALImageList::storeKey(int index, const QString& key)
{
    // Several pictures may go without a key, but a key that is given must be unique, with case
    // counting. The picture's own index is skipped, so storing its present key again is allowed.
    if (!key.isEmpty()) {
        for (int i = 0; i < ImageCount(); ++i) {
            if (i != index && m_keys.at(i) == key)
                raise(457, QStringLiteral("The picture key %1 is already in the list.").arg(key));
        }
    }
    m_keys[index] = key;
}

QImage cVBALImageList::fitted(const QImage& image) const
{
    if (image.width() == m_sizeX && image.height() == m_sizeY)
        return image;
    // The proportions are not kept: a 32 by 16 picture in a 16 by 16 list is squeezed to half its
    // width.
    return image.scaled(m_sizeX, m_sizeY, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
