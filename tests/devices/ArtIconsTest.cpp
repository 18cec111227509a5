// The art and belt icons of the background window: read from the icon files the belts and arts
// name, passed over where there is none or it cannot be read, and shown by the art combos.
#include "core/DataLinks.h"
#include "core/ui/DataLinksCombos.h"
#include "devices/ui/frmback.h"
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

// Checks the path of an icon from a file, through the belts and art rows that name it, to the
// background window's image list and the combos. Rows go in before the window is made, because
// making it is what reads them. Pictures are then looked up by the belt's key, or by "art|" and
// the art's key, and recognised by their colour. Other tests start with no rows and set icons on
// the window directly.
class ArtIconsTest : public SchemaTest
{
protected:
    void TearDown() override
    {
        // DataLinks holds the icon source beyond any one window, so it is emptied here and not
        // carried into the next test.
        DataLinks::setIconSource({});
        SchemaTest::TearDown();
    }

    // A 32 × 32 icon file of one colour.
    QString iconFile(const QString& name, const QColor& colour)
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = homeFile(name + QStringLiteral(".ico"));
        // Not an ASSERT, which can only be used in a function returning void.
        EXPECT_TRUE(image.save(path, "ICO")) << "no ICO writer";
        return path;
    }

    void belt(const QString& k, const QVariant& icon)
    {
        // An invalid QVariant is bound as NULL, which gives a belt that names no icon.
        db().execNative(QStringLiteral("INSERT INTO belts (db, k, art, level, icon) "
                                       "VALUES ('HQ', ?, 'HQ.a', 1, ?)"),
                        {k, icon});
    }
    void art(const QString& k, const QString& name, const QVariant& icon)
    {
        db().execNative(QStringLiteral("INSERT INTO art (db, k, name, display, icon) "
                                       "VALUES ('HQ', ?, ?, 1, ?)"),
                        {k, name, icon});
    }

    static QColor middle(const QPixmap& picture)
    {
        // One pixel is enough, as each icon is a single colour: 16 by 16 is read at (8, 8). A null
        // picture gives an invalid colour, which matches none of those expected.
        return picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
    }
};

TEST_F(ArtIconsTest, BeltsAndArtsWithIconsGetThemAndTheFillingGoesOnPastTheRest)
{
    belt("HQ.b1", iconFile("white", Qt::white));
    belt("HQ.b2", QVariant());
    // This file exists but holds no image, so it tests a failed read and not a missing file.
    QFile broken(homeFile("broken.ico"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an icon");
    // Closing writes the buffered text out before the window reads the file.
    broken.close();
    art("HQ.A", "Aikido", iconFile("green", Qt::green));
    art("HQ.B", "Boxing", QVariant());
    art("HQ.N", "Nunchaku", "null"); // left by older art editors
    art("HQ.X", "Xingyi", broken.fileName());
    art("HQ.C", "Capoeira", iconFile("blue", Qt::blue));

    frmback back;
    EXPECT_EQ(middle(back.getbitmap16("HQ.b1")), QColor(Qt::white));
    EXPECT_EQ(back.findicon("HQ.b2"), -1);
    EXPECT_EQ(middle(back.getbitmap16("art|HQ.A")), QColor(Qt::green));
    EXPECT_EQ(middle(back.getbitmap16("art|HQ.C")), QColor(Qt::blue));
    for (const char* none : {"art|HQ.B", "art|HQ.N", "art|HQ.X"}) {
        EXPECT_EQ(back.findicon(none), -1) << none;
        EXPECT_TRUE(back.getbitmap16(none).isNull()) << none;
        EXPECT_TRUE(back.geticon16(none).isNull()) << none;
    }
    // Seven rows went in, but only white, green and blue could be read; the others leave no blank
    // entry behind.
    EXPECT_EQ(back.articons.ImageCount(), 3);
    EXPECT_EQ(back.getbitmap16("art|HQ.A").size(), QSize(16, 16));
}

TEST_F(ArtIconsTest, WithNoBeltsTheArtIconsAreStill16Pixels)
{
    art("HQ.A", "Aikido", iconFile("green", Qt::green));
    frmback back;
    const QPixmap aikido = back.getbitmap16("art|HQ.A");
    // The file is 32 by 32 and no belt icon came first, so the size must not depend on one having
    // been loaded.
    EXPECT_EQ(aikido.size(), QSize(16, 16));
    EXPECT_EQ(back.geticon16("art|HQ.A").availableSizes(), QList<QSize>{QSize(16, 16)});
}

TEST_F(ArtIconsTest, TheArtEditorSetsAndReplacesIcons)
{
    frmback back;
    EXPECT_EQ(back.findicon("HQ.b9"), -1);
    const int added = back.SetIcon("HQ.b9", iconFile("red", Qt::red));
    EXPECT_EQ(back.findicon("HQ.b9"), added);
    EXPECT_EQ(middle(back.getbitmap16("HQ.b9")), QColor(Qt::red));

    // Only success is asked for: a replaced icon need not keep its index.
    EXPECT_GE(back.SetIcon("HQ.b9", iconFile("blue", Qt::blue)), 0);
    EXPECT_EQ(middle(back.getbitmap16("HQ.b9")), QColor(Qt::blue));
    EXPECT_EQ(back.articons.ImageCount(), 1) << "replaced, not added";

    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(Qt::yellow);
    // Takes a picture from memory where SetIcon takes a file, and replaces under the same key.
    EXPECT_GE(back.updateicon("HQ.b9", drawn), 0);
    EXPECT_EQ(middle(back.getbitmap16("HQ.b9")), QColor(Qt::yellow));
    EXPECT_EQ(back.articons.ImageCount(), 1);

    // An unreadable file adds nothing.
    EXPECT_EQ(back.addicon("HQ.b10", homeFile("absent.ico")), -1);
    EXPECT_EQ(back.findicon("HQ.b10"), -1);
}

TEST_F(ArtIconsTest, AnAbsentKeyFallsBackToTheMissingPictureOnlyWhenOneIsKept)
{
    frmback back;
    EXPECT_TRUE(back.getbitmap16("HQ.nobelt").isNull());
    EXPECT_TRUE(back.geticon16("HQ.nobelt").isNull());
    back.SetIcon("missing", iconFile("grey", Qt::gray));
    // The fallback was set after the window was made, so it is looked up at the time of asking.
    EXPECT_EQ(middle(back.getbitmap16("HQ.nobelt")), QColor(Qt::gray));
    EXPECT_FALSE(back.geticon16("HQ.nobelt").isNull());
}

TEST_F(ArtIconsTest, ArtCombosFilledAfterLoadShowTheArtIcons)
{
    art("HQ.A", "Aikido", iconFile("green", Qt::green));
    art("HQ.B", "Boxing", QVariant());
    // The lists are loaded before the window with the icons exists, so the combo must get its
    // icons later than this.
    DataLinks::reloadlists(); // as a login does
    frmback back;
    QComboBox combo;
    DataLinks::fillartcombo(&combo);
    const int aikido = combo.findText("Aikido");
    const int boxing = combo.findText("Boxing");
    // These must stop the test: with an index of -1 the icon would be null, and the check on
    // Boxing would pass without its row.
    ASSERT_GE(aikido, 0);
    ASSERT_GE(boxing, 0);
    EXPECT_EQ(middle(combo.itemIcon(aikido).pixmap(16, 16)), QColor(Qt::green));
    EXPECT_TRUE(combo.itemIcon(boxing).isNull());
}

} // namespace
