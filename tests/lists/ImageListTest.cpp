// The keyed image list: indexes, keys, insertion, removal, masks and its numbered errors.
#include "core/RunTimeError.h"
#include "lists/cVBALImageList.h"
#include "tests/support/TalvoraTest.h"

#include <QPainter>
#include <functional>

namespace {

// The format has no alpha channel, so every pixel starts out opaque and transparency seen later
// was put there by the list.
QImage solid(QColor colour, int size = 16)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The number of the run-time error the call raises; 0 when it raises none.
int errorOf(const std::function<void()>& call, QString* source = nullptr)
{
    // Only RunTimeError is caught; another exception passes through and fails the test. The source
    // is written only when an error was raised.
    try {
        call();
    } catch (const RunTimeError& e) {
        if (source)
            *source = e.source();
        return e.number();
    }
    return 0;
}

} // namespace

// Each test starts with a list that has been created and is still empty, since adding to one that
// has not been created fails.
class ImageListTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        ASSERT_TRUE(list.Create());
    }

    // Adds solid images, one per key, each a different colour.
    void add(const QStringList& keys)
    {
        // The hue comes from the image count, 0, 40, 80 and so on, so colours go on differing over
        // several calls; nine images fit below 360. The black mask is given on purpose: without
        // one the top left colour would be the mask, and a solid image would turn wholly
        // transparent.
        for (const QString& key : keys)
            ASSERT_TRUE(list.AddFromHandle(solid(QColor::fromHsv(list.ImageCount() * 40, 255, 255)),
                                           cVBALImageList::Bitmap, key, QColor(Qt::black)));
    }

    QStringList keys() const
    {
        QStringList out;
        // ItemKey counts from 1 up to and including ImageCount.
        for (int n = 1; n <= list.ImageCount(); ++n)
            out << list.ItemKey(n);
        return out;
    }

    cVBALImageList list;
};

TEST(ImageListLife, NewListIsSixteenPixelsAndNothingWorksWithoutOne)
{
    cVBALImageList list;
    // The handle is 0 until Create and again after destroy. In between, adding works.
    EXPECT_EQ(list.hIml(), 0u);
    // Adding without a list returns false and raises no error.
    EXPECT_FALSE(list.AddFromHandle(solid(Qt::red), cVBALImageList::Bitmap, QStringLiteral("a")));
    EXPECT_EQ(list.ImageCount(), 0);

    ASSERT_TRUE(list.Create());
    EXPECT_NE(list.hIml(), 0u);
    ASSERT_TRUE(list.AddFromHandle(solid(Qt::red, 32), cVBALImageList::Icon, QStringLiteral("a")));
    // The 32 pixel image is scaled to the list's size on the way in.
    EXPECT_EQ(list.ItemPicture(QStringLiteral("a")).size(), QSize(16, 16));

    list.setIconSizeX(24);
    list.setIconSizeY(20);
    // Taken after the new sizes are set, so the change of handle below is the work of clear, which
    // makes a new list of 24 by 20.
    const quintptr first = list.hIml();
    list.clear();
    EXPECT_NE(list.hIml(), first);
    EXPECT_EQ(list.ImageCount(), 0);
    ASSERT_TRUE(list.AddFromHandle(solid(Qt::red), cVBALImageList::Bitmap, QStringLiteral("a")));
    EXPECT_EQ(list.ItemPicture(QStringLiteral("a")).size(), QSize(24, 20));

    list.destroy();
    EXPECT_EQ(list.hIml(), 0u);
    EXPECT_EQ(list.ImageCount(), 0);
    EXPECT_EQ(list.ItemIndex(0), -1);
}

TEST_F(ImageListTest, IndexesByNumberAndByKey)
{
    // Indexes 0 to 3, with two empty keys, at 1 and 3.
    add({QStringLiteral("disk"), QString(), QStringLiteral("Printer"), QString()});
    const std::pair<QVariant, int> cases[] = {
        {QStringLiteral("disk"), 0},
        {QString(), 1}, // the first image without a key
        {QStringLiteral("Printer"), 2},
        {QStringLiteral("printer"), -1}, // keys compare exactly
        {QStringLiteral("2"), -1},       // a text is a key, not a number
        {2, 2},
        {3.7, 3},
        {4, -1},
        {-1, -1},
    };
    // The type of the value decides: a text is looked up as a key and a number is taken as an
    // index from 0. The fraction of 3.7 is dropped; rounded to 4 it would lie past the last image
    // and give -1.
    for (const auto& [key, index] : cases) {
        SCOPED_TRACE(key.toString().toStdString());
        EXPECT_EQ(list.ItemIndex(key), index);
    }
    EXPECT_TRUE(list.KeyExists(QStringLiteral("disk")));
    EXPECT_FALSE(list.KeyExists(QStringLiteral("nope")));
    // An unknown key gives a null picture or icon, not an error.
    EXPECT_TRUE(list.ItemPicture(QStringLiteral("nope")).isNull());
    EXPECT_TRUE(list.ItemCopyOfIcon(QStringLiteral("nope")).isNull());
    EXPECT_FALSE(list.ItemCopyOfIcon(QStringLiteral("disk")).isNull());
}

TEST_F(ImageListTest, RemovingShiftsTheKeysDown)
{
    add({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QImage bBefore = list.image(1);
    // Index 0 goes, so "b" moves from 1 to 0 and "c" from 2 to 1.
    list.RemoveImage(0);
    EXPECT_EQ(list.ImageCount(), 2);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("b")), 0);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("c")), 1);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("a")), -1);
    EXPECT_EQ(list.image(0), bBefore); // the image moved with its key

    // Neither a key that is missing nor an index past the end removes anything or raises an error.
    list.RemoveImage(QStringLiteral("nothing"));
    list.RemoveImage(7);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));

    // The Windows menu's clean-up: remove the last image by its key until the count is back.
    add({QStringLiteral("w1"), QStringLiteral("w2")});
    // Goes from 4 images to 3 to 2. It takes the right image only because the keys at the end are
    // unique and not empty: an empty key would name the first image without one.
    while (list.ImageCount() > 2)
        list.RemoveImage(list.ItemKey(list.ImageCount()));
    EXPECT_EQ(keys(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(ImageListTest, ItemKeyCountsFromOneAndRaisesNine)
{
    add({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(list.ItemKey(list.ImageCount()), QStringLiteral("c"));
    EXPECT_EQ(list.ItemKey(1), QStringLiteral("a"));

    // With three images the valid numbers are 1 to 3, so these lie just below, just above and
    // under zero. Reading and setting a key both raise 9 there.
    for (const int number : {0, 4, -1}) {
        SCOPED_TRACE(number);
        QString source;
        EXPECT_EQ(errorOf([&] { list.ItemKey(number); }, &source), 9);
        EXPECT_TRUE(source.endsWith(QStringLiteral(".vbalImageList"))) << source.toStdString();
        EXPECT_EQ(errorOf([&] { list.setItemKey(number, QStringLiteral("x")); }), 9);
    }

    list.setItemKey(2, QStringLiteral("bee"));
    // Number 2 is index 1, as the two ways of counting differ by one.
    EXPECT_EQ(list.ItemIndex(QStringLiteral("bee")), 1);
    // The key belongs to image 1, so image 3 cannot have it. Giving image 1 the key it already has
    // is no duplicate.
    EXPECT_EQ(errorOf([&] { list.setItemKey(3, QStringLiteral("a")); }), 457);
    EXPECT_EQ(errorOf([&] { list.setItemKey(1, QStringLiteral("a")); }), 0); // its own key
}

TEST_F(ImageListTest, DuplicateKeyRaises457AfterTheImageIsAdded)
{
    add({QStringLiteral("disk"), QString()});
    EXPECT_EQ(errorOf([&] {
                  list.AddFromHandle(solid(Qt::blue), cVBALImageList::Bitmap,
                                     QStringLiteral("disk"));
              }),
              457);
    // The error comes too late to stop the image: it stays in the list as the third, with an empty
    // key. A caller that catches 457 has one image more than before.
    EXPECT_EQ(list.ImageCount(), 3);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("disk"), QString(), QString()}));
    // The empty key may repeat.
    EXPECT_EQ(errorOf([&] { add({QString()}); }), 0);
    EXPECT_EQ(list.ImageCount(), 4);
}

TEST_F(ImageListTest, InsertsAtTheIndexKeyAfterNames)
{
    add({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QImage red = solid(Qt::red);
    // The last argument names the image to insert in front of: "new" takes index 1 and "b" moves
    // to 2.
    ASSERT_TRUE(list.AddFromHandle(red, cVBALImageList::Icon, QStringLiteral("new"), {},
                                   QStringLiteral("b")));
    EXPECT_EQ(keys(), QStringList({QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("b"),
                                   QStringLiteral("c")}));
    // One pixel is compared and not the whole image, as the list may keep it in another format.
    EXPECT_EQ(list.image(1).pixel(3, 3), red.pixel(3, 3));

    // The number 0 means "no position": the image goes last.
    ASSERT_TRUE(list.AddFromHandle(red, cVBALImageList::Icon, QStringLiteral("end"), {}, 0));
    EXPECT_EQ(list.ItemKey(list.ImageCount()), QStringLiteral("end"));
    // A position that names nothing adds nothing.
    EXPECT_FALSE(list.AddFromHandle(red, cVBALImageList::Icon, QStringLiteral("x"), {},
                                    QStringLiteral("nowhere")));
    // The three from add, "new" and "end" make five; the refused image left no trace.
    EXPECT_EQ(list.ImageCount(), 5);
    // A null image is refused with false as well.
    EXPECT_FALSE(list.AddFromHandle(QImage(), cVBALImageList::Icon, QStringLiteral("y")));
}

TEST_F(ImageListTest, BitmapMaskIsTheTopLeftColourOrTheOneGiven)
{
    // Light grey with a dark line in row 8 from x = 4 to 11, so the pixel (5, 8) lies on the line
    // and the corners on the grey.
    QImage bitmap = solid(QColor(192, 192, 192));
    for (int x = 4; x < 12; ++x)
        bitmap.setPixel(x, 8, qRgb(10, 20, 30));
    ASSERT_TRUE(list.AddFromHandle(bitmap, cVBALImageList::Bitmap, QStringLiteral("auto")));
    const QImage masked = list.image(0);
    // No mask was given, so the grey of pixel (0, 0) is the mask and turns transparent wherever it
    // occurs, the far corner included.
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(15, 15)), 0);
    EXPECT_EQ(masked.pixel(5, 8), qRgb(10, 20, 30));

    ASSERT_TRUE(list.AddFromHandle(bitmap, cVBALImageList::Bitmap, QStringLiteral("given"),
                                   QColor(10, 20, 30)));
    const QImage second = list.image(1);
    // A mask that is given replaces the top left colour: now the line is transparent and the grey
    // stays.
    EXPECT_EQ(second.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(qAlpha(second.pixel(5, 8)), 0);

    // Icons keep every pixel they have.
    ASSERT_TRUE(list.AddFromHandle(bitmap, cVBALImageList::Icon, QStringLiteral("icon")));
    EXPECT_EQ(list.image(2).pixel(0, 0), qRgb(192, 192, 192));
}

TEST_F(ImageListTest, SwapOrCopyExchangesKeys)
{
    add({QStringLiteral("a"), QStringLiteral("b")});
    const QImage a = list.image(0);
    const QImage b = list.image(1);
    // With true the two images change places together with their keys.
    list.SwapOrCopyImage(QStringLiteral("a"), QStringLiteral("b"), true);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(list.image(0), b);
    EXPECT_EQ(list.image(1), a);

    // With false the picture of "a" is written over that of "b" and none is lost from "a", so both
    // places show it. The keys still change places, from b, a to a, b.
    list.SwapOrCopyImage(QStringLiteral("a"), QStringLiteral("b"), false); // a (index 1) onto b
    EXPECT_EQ(list.image(0), a);
    EXPECT_EQ(list.image(1), a);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(ImageListTest, FilesAndPictureBoxesAndStrips)
{
    const QString bmp = homeFile(QStringLiteral("art.bmp"));
    // White with one blue pixel: the white of the corner becomes the mask, and the blue shows that
    // the rest is kept.
    QImage art = solid(Qt::white, 16);
    art.setPixel(7, 7, qRgb(0, 0, 255));
    ASSERT_TRUE(art.save(bmp));
    const QString ico = homeFile(QStringLiteral("art.ico"));
    // Twice the size of the list's images, to see that icons from files are scaled too.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 128, 0, 255));
    ASSERT_TRUE(icon.save(ico));

    ASSERT_TRUE(list.AddFromFile(bmp, cVBALImageList::Bitmap, QStringLiteral("art|1")));
    EXPECT_EQ(qAlpha(list.image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list.image(0).pixel(7, 7), qRgb(0, 0, 255));
    ASSERT_TRUE(list.AddFromFile(ico, cVBALImageList::Icon, QStringLiteral("art|2")));
    EXPECT_EQ(list.image(1).size(), QSize(16, 16));
    EXPECT_EQ(list.image(1).pixel(8, 8), qRgb(0, 128, 0));
    // A file that is not there gives false, so "cell" below lands at index 2.
    EXPECT_FALSE(list.AddFromFile(homeFile(QStringLiteral("missing.ico")), cVBALImageList::Icon,
                                  QStringLiteral("art|3")));

    // Three cells of 16 pixels, with only the middle one, x = 16 to 31, yellow. Reading it at
    // offset 16, 0 must give yellow, where offset 0, 0 would give black, which is the mask.
    QImage sheet(48, 16, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter(&sheet).fillRect(16, 0, 16, 16, Qt::yellow);
    ASSERT_TRUE(list.AddFromPictureBox(sheet, QStringLiteral("cell"), 16, 0, QColor(Qt::black)));
    EXPECT_EQ(list.image(2).pixel(1, 1), QColor(Qt::yellow).rgb());

    // Both ends are included: indexes 1 and 2 side by side make 2 * 16 = 32 pixels, and x = 17 is
    // column 1 of the second image.
    const QPixmap strip =
        list.ImagePictureStrip(QStringLiteral("art|2"), QStringLiteral("cell"), Qt::magenta);
    ASSERT_EQ(strip.size(), QSize(32, 16));
    const QImage stripImage = strip.toImage();
    EXPECT_EQ(stripImage.pixel(1, 1), qRgb(0, 128, 0));
    EXPECT_EQ(stripImage.pixel(17, 1), QColor(Qt::yellow).rgb());
}

TEST_F(ImageListTest, DrawsNormalSelectedAndDisabled)
{
    add({QStringLiteral("a")});
    // Room for three images side by side, at x = 0, 16 and 32. The pixels read below, at 8, 24 and
    // 40, are the middles of the three.
    QImage canvas(48, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block, so it has finished with the canvas before the pixels
        // are read.
        QPainter painter(&canvas);
        list.DrawImage(QStringLiteral("a"), painter, 0, 0);
        list.DrawImage(QStringLiteral("a"), painter, 16, 0, true);
        list.DrawImage(QStringLiteral("a"), painter, 32, 0, false, false, true);
        // Aimed at the first image's place: had the unknown key drawn anything there, the
        // comparison with the normal picture could fail.
        list.DrawImage(QStringLiteral("none"), painter, 0, 0, true); // draws nothing
    }
    const QRgb normal = canvas.pixel(8, 8);
    EXPECT_EQ(normal, list.image(0).pixel(8, 8));
    EXPECT_NE(canvas.pixel(24, 8), normal);
    EXPECT_NE(canvas.pixel(40, 8), normal);
}
