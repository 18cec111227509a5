// The image box: pictures imported from stored bytes, their size, and bytes it refuses.
#include "platform/imagebox/ImageBox.h"

#include "platform/base/Error.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
QByteArray pictureBytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
} // namespace

TEST(ImageBox, ImportsAStoredPictureWithItsSize)
{
    // Here the picture type goes to the encoder alone. Import gets the same StoredFormat code for
    // PNG, JPG and BMP, so the box has to tell them apart by their bytes.
    for (const char* format : {"PNG", "JPG", "BMP"}) {
        SCOPED_TRACE(format);
        ImageBox box;
        EXPECT_TRUE(box.isEmpty());
        EXPECT_EQ(box.width(), 0);
        box.importBytes(pictureBytes(50, 60, format), ImageBox::StoredFormat);
        EXPECT_FALSE(box.isEmpty());
        EXPECT_EQ(box.width(), 50);
        EXPECT_EQ(box.height(), 60);
        EXPECT_EQ(box.picture().size(), QSize(50, 60));
        box.clear();
        EXPECT_TRUE(box.isEmpty());
    }
}

TEST(ImageBox, BytesThatAreNoPictureLeaveTheBoxAsItWas)
{
    // Thirty bytes of a PNG still hold its signature and its size, so recognising the type must
    // not be enough to accept it. In the last case the bytes are a sound PNG and the code 1 alone
    // must cause the refusal.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int format;
    } cases[] = {
        {"text", QByteArray("not a picture"), ImageBox::StoredFormat},
        {"nothing", QByteArray(), ImageBox::StoredFormat},
        {"a PNG cut short", pictureBytes(40, 40, "PNG").left(30), ImageBox::StoredFormat},
        {"another format code", pictureBytes(40, 40, "PNG"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBox box;
        // A good picture goes in first, of a size no case uses, so a box emptied or half replaced
        // by the refused import would show.
        box.importBytes(pictureBytes(10, 12, "PNG"), ImageBox::StoredFormat);
        EXPECT_THROW(box.importBytes(c.bytes, c.format), talvora::Error);
        EXPECT_EQ(box.picture().size(), QSize(10, 12));
    }
}
