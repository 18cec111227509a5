// The image box at work: stored bytes that read back pixel for pixel, files and their size
// limit, the clipboard, the crop to the rectangle shown, quarter turns and the levels.
#include "platform/base/Error.h"
#include "platform/imagebox/ImageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every pixel different, so that a turn or a cut in the wrong place shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

// The header of a BMP file that claims the size and holds no pixels.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

TEST(ImageBoxEdit, AStoredPhotoReadsBackPixelForPixel)
{
    ImageBox box;
    QImage photo = pattern(30, 36).convertToFormat(QImage::Format_ARGB32);
    photo.setPixel(0, 0, qRgba(10, 20, 30, 128)); // transparency survives too
    box.setPicture(photo);
    const QByteArray stored = box.exportBytes(ImageBox::StoredFormat);
    EXPECT_TRUE(stored.startsWith("\x89PNG")) << "written as PNG";

    ImageBox back;
    back.importBytes(stored, ImageBox::StoredFormat);
    ASSERT_EQ(back.size(), photo.size());
    EXPECT_EQ(back.picture().convertToFormat(QImage::Format_ARGB32), photo);
    EXPECT_TRUE(ImageBox().exportBytes(ImageBox::StoredFormat).isEmpty()) << "an empty box";
    EXPECT_THROW(box.exportBytes(1), talvora::Error);
}

TEST(ImageBoxEdit, FilesAreReadByQtAndHugeOrBrokenOnesLeaveTheBoxAsItWas)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("phone.JPG"));
    ASSERT_TRUE(pattern(64, 48).save(jpeg, "JPG"));
    const QString tiff = dir.filePath(QStringLiteral("scan.tiff"));
    ASSERT_TRUE(pattern(20, 24).save(tiff, "TIFF"));
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    for (const auto& [path, bytes] : {std::pair{huge, bmpHeader(9000, 9000)},
                                      std::pair{broken, QByteArray("\x89PNG not really")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ImageBox box;
    box.loadFile(jpeg);
    EXPECT_EQ(box.size(), QSize(64, 48));
    box.loadFile(tiff);
    EXPECT_EQ(box.size(), QSize(20, 24));
    for (const QString& bad : {huge, broken, dir.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            box.loadFile(bad);
            ADD_FAILURE() << "loaded";
        } catch (const talvora::Error& error) {
            if (bad == huge) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("9000 x 9000")))
                    << error.message().toStdString();
            }
        }
        EXPECT_EQ(box.size(), QSize(20, 24));
    }
}

TEST(ImageBoxEdit, CropsToTheRectangleShownWithinThePicture)
{
    const QImage source = pattern(100, 80);
    ImageBox box;
    box.setPicture(source);
    box.showRectangle(10, 20, 40, 56);
    ASSERT_TRUE(box.crop());
    EXPECT_EQ(box.picture(), source.copy(10, 20, 30, 36));

    // A rectangle reaching past the picture keeps the part inside it.
    box.setPicture(source);
    box.showRectangle(90, 70, 140, 130);
    ASSERT_TRUE(box.crop());
    EXPECT_EQ(box.picture(), source.copy(90, 70, 10, 10));

    // Nothing inside: nothing cut.
    box.setPicture(source);
    for (const QRect& none : {QRect(5, 5, 0, 0), QRect(200, 200, 10, 10)}) {
        box.showRectangle(none.left(), none.top(), none.left() + none.width(),
                          none.top() + none.height());
        EXPECT_FALSE(box.crop());
        EXPECT_EQ(box.picture(), source);
    }
}

// A camera file larger than the screen is shown from a smaller reading; what the crop and the
// stored photo get is still cut from the whole picture.
TEST(ImageBoxEdit, ALargeCameraFileCroppedIsCutFromTheWholePicture)
{
    QTemporaryDir dir;
    const QString camera = dir.filePath(QStringLiteral("camera.jpg"));
    const QSize large(2400, 1600);
    ASSERT_TRUE(pattern(large.width(), large.height()).save(camera, "JPG", 90));
    QImageReader reader(camera);
    reader.setAutoTransform(true);
    const QImage whole = reader.read();
    ASSERT_EQ(whole.size(), large);

    ImageBox box;
    box.loadFile(camera);
    EXPECT_EQ(box.size(), large);
    EXPECT_EQ(box.preview(QSize(240, 160)).size(), QSize(240, 160));
    const QRect cut(1000, 100, 1000, 1200);
    box.showRectangle(cut.left(), cut.top(), cut.right() + 1, cut.bottom() + 1);
    ASSERT_TRUE(box.crop());
    EXPECT_EQ(box.picture(), whole.copy(cut));

    ImageBox fromWhole;
    fromWhole.setPicture(whole.copy(cut));
    EXPECT_EQ(box.exportBytes(ImageBox::StoredFormat),
              fromWhole.exportBytes(ImageBox::StoredFormat))
        << "the stored photo is the same";
}

TEST(ImageBoxEdit, QuarterTurnsGoLeftForPositiveAngles)
{
    const QImage source = pattern(30, 20);
    ImageBox box;
    box.setPicture(source);
    box.rotate(90);
    ASSERT_EQ(box.size(), QSize(20, 30));
    // Turned left, the top-right corner comes to the top left.
    EXPECT_EQ(box.picture().pixel(0, 0), source.pixel(29, 0));
    EXPECT_EQ(box.picture().pixel(19, 29), source.pixel(0, 19));
    box.rotate(-90);
    EXPECT_EQ(box.picture(), source);
    box.rotate(-90);
    EXPECT_EQ(box.picture().pixel(0, 0), source.pixel(0, 19));
}

TEST(ImageBoxEdit, LevelsApplyTheBarsValueAndDoNotAddUp)
{
    QImage grey(4, 4, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    ImageBox box;
    box.setPicture(grey);
    box.setBrightness(50);
    const int lighter = qRed(box.picture().pixel(0, 0));
    EXPECT_GT(lighter, 100);
    box.setBrightness(50);
    EXPECT_EQ(qRed(box.picture().pixel(0, 0)), lighter) << "the same value twice is no step more";
    box.setBrightness(-50);
    EXPECT_LT(qRed(box.picture().pixel(0, 0)), 100);
    box.setBrightness(0);
    EXPECT_EQ(box.picture(), grey);

    // Contrast moves values away from the middle grey, or towards it.
    box.setContrast(60);
    EXPECT_LT(qRed(box.picture().pixel(0, 0)), 100);
    box.setContrast(-60);
    EXPECT_GT(qRed(box.picture().pixel(0, 0)), 100);
    EXPECT_EQ(box.preview(QSize(2, 2)).pixel(0, 0), box.picture().pixel(0, 0))
        << "the view shows the levels";
    // A new picture starts at the middle.
    box.setPicture(grey);
    EXPECT_EQ(box.brightness(), 0);
    EXPECT_EQ(box.picture(), grey);
}

TEST(ImageBoxEdit, TheClipboardTakesAndGivesBitmaps)
{
    ImageBox box;
    box.setPicture(pattern(12, 14));
    box.copyToClipboard();
    ImageBox other;
    ASSERT_TRUE(other.pasteFromClipboard());
    EXPECT_EQ(other.picture().convertToFormat(QImage::Format_RGB32), pattern(12, 14));

    QApplication::clipboard()->setText(QStringLiteral("no picture"));
    EXPECT_FALSE(other.pasteFromClipboard());
    EXPECT_EQ(other.size(), QSize(12, 14)) << "left as it was";
}
