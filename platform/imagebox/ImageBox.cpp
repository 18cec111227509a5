#include "platform/imagebox/ImageBox.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QScreen>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Table = std::array<uchar, 256>;

Table levelTable(int brightness, int contrast)
{
    // Contrast spreads the values about the middle grey (a quarter to four times); brightness
    // then shifts them by up to half the range.
    const double spread = std::pow((100.0 + contrast) / 100.0, 2.0);
    const double shift = brightness * 1.28;
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(std::clamp(std::lround((v - 127.5) * spread + 127.5 + shift), 0L, 255L));
    return table;
}

QImage withLevels(const QImage& source, int brightness, int contrast)
{
    if (source.isNull() || (brightness == 0 && contrast == 0))
        return source;
    const Table table = levelTable(brightness, contrast);
    QImage image = source;
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = table[line[x]];
        }
        return image;
    }
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    return image;
}

bool tooLarge(QSize size)
{
    return qint64(size.width()) * size.height() > ImageBox::MaxPixels;
}

QString tooLargeText(const QString& what, QSize size)
{
    return QStringLiteral("%1 is %2 x %3 pixels; pictures of more than %4 million pixels are "
                          "not taken. Make it smaller and try again.")
        .arg(what)
        .arg(size.width())
        .arg(size.height())
        .arg(ImageBox::MaxPixels / 1000000);
}

QImage readCapped(QImageReader& reader, const QString& what)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size))
        throw talvora::Error(tooLargeText(what, size));
    reader.setAllocationLimit(int(ImageBox::MaxPixels * 4 / (1024 * 1024)) + 1);
    QImage picture = reader.read();
    if (picture.isNull())
        throw talvora::Error(QStringLiteral("%1 could not be read as a picture (%2).")
                                 .arg(what, reader.errorString()));
    if (tooLarge(picture.size()))
        throw talvora::Error(tooLargeText(what, picture.size()));
    return picture;
}

// The screen's longest side: a picture read at least that large serves any view of it.
int screenSide()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1920;
    const QSize size = screen->size() * screen->devicePixelRatio();
    return std::max(size.width(), size.height());
}

// The size to read a stored picture at for the view: fitted to the screen, which a JPEG is
// decoded at for a fraction of the work of the whole; the whole when that is no larger.
QSize sizeForView(QSize stored)
{
    const int side = screenSide();
    if (std::max(stored.width(), stored.height()) <= side)
        return stored;
    return stored.scaled(side, side, Qt::KeepAspectRatio);
}

// A picture file's bytes and the same picture read for the view; the bytes come back empty
// when the picture was read in full, as small ones are, and those of formats other than JPEG,
// which take the whole work to read at any size.
struct FirstRead
{
    QByteArray unread;
    QImage picture;
    QSize size; // of the whole picture, upright
};

FirstRead readForView(const QByteArray& bytes, const QString& what)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    const QSize forView = stored.isValid() ? sizeForView(stored) : QSize();
    if (forView == stored || reader.format() != "jpeg")
        return {QByteArray(), readCapped(reader, what), QSize()};
    // The size is asked in the file's own orientation; the turn comes after.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    reader.setScaledSize(forView);
    return {bytes, readCapped(reader, what), turned ? stored.transposed() : stored};
}

} // namespace

void ImageBox::importBytes(const QByteArray& bytes, int format)
{
    if (format != StoredFormat)
        throw talvora::Error(
            QStringLiteral("The image box reads stored pictures only (format %1, not %2).")
                .arg(StoredFormat)
                .arg(format));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage picture;
    try {
        if (!bytes.isEmpty())
            picture = readCapped(reader, QStringLiteral("The stored picture"));
    } catch (const talvora::Error& e) {
        // The person at the desk is told below in plainer words; the cause is kept here.
        qCWarning(lcImageBox).noquote() << e.message();
    }
    if (picture.isNull())
        throw talvora::Error(QStringLiteral("The stored picture could not be read (%1 bytes); it "
                                            "may be damaged. Load the picture again.")
                                 .arg(bytes.size()));
    setPicture(picture);
}

QByteArray ImageBox::exportBytes(int format) const
{
    if (format != StoredFormat)
        throw talvora::Error(
            QStringLiteral("The image box writes stored pictures only (format %1, not %2).")
                .arg(StoredFormat)
                .arg(format));
    QByteArray bytes;
    if (isEmpty())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture().save(&buffer, "PNG"))
        throw talvora::Error(QStringLiteral("The picture could not be written as PNG."));
    return bytes;
}

void ImageBox::loadFile(const QString& path)
{
    const QString what = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw talvora::Error(
            QStringLiteral("%1 could not be opened (%2).").arg(what, file.errorString()));
    // Only a picture is read into memory whole.
    if (QImageReader probe(&file); !probe.canRead())
        throw talvora::Error(QStringLiteral("%1 could not be read as a picture (%2).")
                                 .arg(what, probe.errorString()));
    file.seek(0);
    FirstRead first = readForView(file.readAll(), what);
    if (first.unread.isEmpty()) {
        setPicture(first.picture);
        return;
    }
    setPicture(QImage());
    m_unread = std::move(first.unread);
    m_screenSized = std::move(first.picture);
    m_size = first.size;
    m_what = what;
}

void ImageBox::setPicture(const QImage& picture)
{
    m_base = picture;
    m_brightness = 0;
    m_contrast = 0;
    changed();
}

void ImageBox::setPicture(const ImageBox& other)
{
    if (&other == this)
        return setPicture(picture());
    if (other.m_brightness != 0 || other.m_contrast != 0)
        return setPicture(other.picture());
    setPicture(other.m_base);
    m_unread = other.m_unread;
    m_screenSized = other.m_screenSized;
    m_size = other.m_size;
    m_what = other.m_what;
}

void ImageBox::clear()
{
    setPicture(QImage());
}

void ImageBox::copyToClipboard() const
{
    if (!isEmpty())
        QGuiApplication::clipboard()->setImage(picture());
}

bool ImageBox::pasteFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull() || tooLarge(image.size()))
        return false;
    setPicture(image);
    return true;
}

const QImage& ImageBox::base() const
{
    if (!m_unread.isEmpty()) {
        QBuffer buffer(&m_unread);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage whole = readCapped(reader, m_what);
        if (whole.size() != m_size)
            throw talvora::Error(QStringLiteral("%1 reads as %2 x %3 pixels, not the %4 x %5 it "
                                                "gave at first. Load the picture again.")
                                     .arg(m_what)
                                     .arg(whole.width())
                                     .arg(whole.height())
                                     .arg(m_size.width())
                                     .arg(m_size.height()));
        m_base = std::move(whole);
        m_unread.clear();
    }
    return m_base;
}

const QImage& ImageBox::picture() const
{
    if (!m_adjustedValid) {
        m_adjusted = withLevels(base(), m_brightness, m_contrast);
        m_adjustedValid = true;
    }
    return m_adjusted;
}

void ImageBox::showRectangle(int x1, int y1, int x2, int y2)
{
    m_shown = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                    QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
}

bool ImageBox::crop()
{
    const QRect within = m_shown.intersected(QRect(QPoint(0, 0), m_size));
    if (within.isEmpty())
        return false;
    m_base = base().copy(within);
    changed();
    return true;
}

void ImageBox::rotate(int degrees)
{
    if (isEmpty() || degrees % 90 != 0)
        return;
    // Screen angles turn clockwise; the box's turn counter-clockwise.
    m_base = base().transformed(QTransform().rotate(-degrees));
    changed();
}

void ImageBox::setBrightness(int level)
{
    m_brightness = std::clamp(level, -100, 100);
    m_adjustedValid = false;
}

void ImageBox::setContrast(int level)
{
    m_contrast = std::clamp(level, -100, 100);
    m_adjustedValid = false;
}

QImage ImageBox::preview(QSize fit) const
{
    if (isEmpty() || fit.isEmpty())
        return QImage();
    const QSize target = m_size.scaled(fit, Qt::KeepAspectRatio);
    if (m_scaled.size() != target) {
        // A large picture is first thinned quickly, then smoothed at twice the size shown.
        // Until the whole picture is read, the view draws from the screen-sized one, even in
        // a view larger than the screen.
        const bool screenWillDo =
            m_screenSized.width() >= target.width() && m_screenSized.height() >= target.height();
        QImage step = screenWillDo || !m_unread.isEmpty() ? m_screenSized : base();
        if (step.width() > 4 * target.width())
            step = step.scaled(target * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_scaled = step.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return withLevels(m_scaled, m_brightness, m_contrast);
}

void ImageBox::changed()
{
    m_unread.clear();
    m_screenSized = QImage();
    m_size = m_base.size();
    m_adjustedValid = false;
    m_scaled = QImage();
}
