// Database pictures written to files, and the photo-shape and dropped-picture tests.
#include "core/ChunkFile.h"

#include "platform/db/Recordset.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>

using namespace chunkfile;

// Checks that a blob column reaches disk byte for byte, and that the shape, file-name and drop
// rules accept and refuse the right inputs. The fixture holds a one-row table and a temporary
// folder: a test stores a value through rowWith, hands the open recordset to blobtofile and then
// reads the folder back. The chunk-size, photo-shape and drop tests need neither and run over
// tables of cases or data built in memory.
class BlobToFileTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        db().execNative(
            QStringLiteral("create table pictures (id integer primary key, icon blob)"));
        m_out = std::make_unique<QTemporaryDir>();
    }

    // A recordset positioned on a row holding the value.
    std::unique_ptr<Db::Recordset> rowWith(const QVariant& value)
    {
        // The row has the fixed key 1, so an earlier value must go before the insert or the
        // primary key would clash.
        db().execNative(QStringLiteral("delete from pictures"));
        db().execNative(QStringLiteral("insert into pictures (id, icon) values (1, ?)"), {value});
        return db().openNative(QStringLiteral("select icon from pictures"));
    }

    // The i / 1000 term keeps the bytes from repeating every 256 positions, so pieces written
    // twice or in the wrong order change the content. Byte 1000 is (7000 + 1) & 0xff = 89, where i
    // * 7 alone would give 88.
    static QByteArray patterned(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 1000) & 0xff);
        return bytes;
    }

    QString outFile(const QString& name) const { return QDir(m_out->path()).filePath(name); }
    QStringList outEntries() const
    {
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        return QDir(m_out->path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> m_out;
};

TEST(ChunkFile, PiecesAreTheRestThenWholeChunks)
{
    // The odd piece comes first: 250000 leaves 50000 beside two whole chunks of 100000. An exact
    // multiple such as 200000 has no empty piece in front, and length 0 gives no pieces.
    const std::pair<qint64, QList<qint64>> cases[] = {
        {250000, {50000, 100000, 100000}},
        {200000, {100000, 100000}},
        {99999, {99999}},
        {1, {1}},
        {0, {}},
    };
    for (const auto& [length, pieces] : cases) {
        SCOPED_TRACE(length);
        EXPECT_EQ(chunkSizes(length), pieces);
    }
}

TEST_F(BlobToFileTest, WritesTheValueUnchangedOverAnOldFile)
{
    const QString path = outFile(QStringLiteral("art.ico"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is 50000 bytes longer than the new value, so a write that did not truncate
        // would leave a tail of x and fail the comparison.
        old.write(QByteArray(300000, 'x'));
    }
    const QByteArray value = patterned(250000);
    auto rs = rowWith(value);
    ASSERT_TRUE(blobtofile(*rs, QStringLiteral("icon"), path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), value);
    EXPECT_EQ(outEntries(), QStringList{QStringLiteral("art.ico")});
}

TEST_F(BlobToFileTest, NullValueGivesAnEmptyFile)
{
    const QString path = outFile(QStringLiteral("none.ico"));
    auto rs = rowWith(QVariant());
    ASSERT_TRUE(blobtofile(*rs, QStringLiteral("icon"), path));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(BlobToFileTest, FailedWritesReportFailureAndLeaveNoPartialFile)
{
    auto rs = rowWith(patterned(250000));

    // A folder that does not exist.
    EXPECT_FALSE(blobtofile(*rs, QStringLiteral("icon"), outFile(QStringLiteral("missing/a.ico"))));

    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QDir(m_out->path()).mkdir(QStringLiteral("taken.ico")));
    EXPECT_FALSE(blobtofile(*rs, QStringLiteral("icon"), outFile(QStringLiteral("taken.ico"))));
    EXPECT_TRUE(QFileInfo(outFile(QStringLiteral("taken.ico"))).isDir());
    ASSERT_TRUE(QDir(m_out->path()).rmdir(QStringLiteral("taken.ico")));

    // The disk refuses more than 120,000 bytes half-way through the value; the old file was
    // already given up, and nothing torn is left in its place.
    const QString path = outFile(QStringLiteral("art.ico"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering just the soft limit lets the process raise it back afterwards.
    small.rlim_cur = 120000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a variable so that the process-wide limit and handler are restored
    // before any check reports.
    const bool written = blobtofile(*rs, QStringLiteral("icon"), path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(outEntries().isEmpty()) << outEntries().join(u' ').toStdString();
}

TEST(PhotoShape, OneToOnePointTwoWithinTwoUnits)
{
    struct Case
    {
        int height, width;
        bool photo;
    };
    // The height must lie within 2 of Int(1.2 * width): width 200 gives 240, so 238 to 242 pass.
    // The last row swaps the sides, and width 240 would need a height of about 288.
    const Case cases[] = {
        {240, 200, true},  {242, 200, true}, {243, 200, false}, {238, 200, true},
        {237, 200, false}, {10, 7, true}, // Int(8.4) = 8: 6..10
        {11, 7, false},    {6, 7, true},     {5, 7, false},     {200, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.width));
        EXPECT_EQ(isphotoshape(c.height, c.width), c.photo);
    }
}

TEST(PictureDrop, ExtensionsAcceptedAndRefused)
{
    // What counts is the text after the last dot, in either case: a.bmp.txt is refused, and so is
    // bmp, which has no dot.
    const std::pair<const char*, bool> cases[] = {
        {"photo.TIFF", true},  {"photo.jpg", true}, {"photo.jpeg", false}, {"C:/a/b.Png", true},
        {"scan.tif", true},    {"art.psd", false},  {"old.pcx", false},    {"phone.wbmp", true},
        {"a.gif", true},       {"a.BMP", true},     {"a.bmp.txt", false},  {"bmp", false},
        {"photo.webp", false}, {"", false},
    };
    for (const auto& [name, picture] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ispicturefile(QString::fromUtf8(name)), picture);
    }
}

TEST(PictureDrop, BitmapsAndSinglePictureFiles)
{
    auto files = [](const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << (p.contains(u':') ? QUrl(p) : QUrl::fromLocalFile(p));
        data->setUrls(urls);
        return data;
    };
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    QMimeData image;
    image.setImageData(bitmap);
    QMimeData text;
    text.setText(QStringLiteral("photo.jpg"));

    EXPECT_TRUE(ispicturedrop(&image, false));
    EXPECT_FALSE(ispicturedropobj(&image, true)); // lists take files only
    EXPECT_FALSE(ispicturedrop(&text, true));
    EXPECT_FALSE(ispicturedrop(nullptr, true));

    const auto one = files({QStringLiteral("/tmp/photo.JPG")});
    EXPECT_TRUE(ispicturedrop(one.get(), true));
    EXPECT_TRUE(ispicturedropobj(one.get(), true));
    // The same file is refused once the second argument is false, while the bitmap above was
    // accepted with false: the flag governs files, not image data.
    EXPECT_FALSE(ispicturedrop(one.get(), false));
    EXPECT_FALSE(ispicturedropobj(one.get(), false));

    const auto two = files({QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/b.jpg")});
    EXPECT_FALSE(ispicturedrop(two.get(), true));
    const auto jpeg = files({QStringLiteral("/tmp/photo.jpeg")});
    EXPECT_FALSE(ispicturedropobj(jpeg.get(), true));
    const auto web = files({QStringLiteral("https://example.org/photo.jpg")});
    EXPECT_FALSE(ispicturedrop(web.get(), true));
}
