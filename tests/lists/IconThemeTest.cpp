// The icon table, the theme behind it with its drawn stand-in, and window icons.
#include "lists/IconTheme.h"

#include "lists/cVBALImageList.h"
#include "lists/ui/appIcon.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {

// True when one of the system's data folders holds the theme's index file, such as
// icons/<ThemeName>/index.theme under /usr/share on Linux.
bool themeInstalled()
{
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (QFileInfo::exists(dir + QStringLiteral("/icons/") +
                              QLatin1String(IconTheme::ThemeName) + QStringLiteral("/index.theme")))
            return true;
    }
    return false;
}

// One pixel with an alpha above 0 is enough; an empty image has none and gives false.
bool hasVisiblePixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(IconTheme, MenuKeysInTheirOrder)
{
    const QStringList& keys = IconTheme::menuIconKeys();
    // Count and order both matter: a key's place here is its index in the list that
    // fillStandardIcons fills.
    ASSERT_EQ(keys.size(), 57);
    EXPECT_EQ(keys.first(), QStringLiteral("givestock"));
    EXPECT_EQ(keys.at(10), QStringLiteral("checked"));
    EXPECT_EQ(keys.at(36), QStringLiteral("disk"));
    EXPECT_EQ(keys.at(46), QStringLiteral("students"));
    EXPECT_EQ(keys.last(), QStringLiteral("wordmail"));
    // A set drops repeats, so the same count again proves that no key occurs twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 57);
    for (const QString& key : keys)
        EXPECT_FALSE(IconTheme::themeIconName(key).isEmpty()) << key.toStdString();
    // Names are looked up without regard to case. "fist" has a theme name but is no menu key,
    // which is why the next test adds it by hand.
    EXPECT_EQ(IconTheme::themeIconName(QStringLiteral("FIST")),
              IconTheme::themeIconName(QStringLiteral("fist")));
    EXPECT_FALSE(keys.contains(QStringLiteral("fist")));
}

TEST(IconTheme, EveryTableNameIsInTheInstalledTheme)
{
    // Without the theme its icons cannot be found, so the test is skipped and does not fail.
    if (!themeInstalled())
        GTEST_SKIP() << "icon theme not installed";
    QStringList keys = IconTheme::menuIconKeys();
    keys << QStringLiteral("fist");
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(IconTheme::inTheme(key)) << IconTheme::themeIconName(key).toStdString();
        const QPixmap icon = IconTheme::pixmap(key, 16);
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_TRUE(hasVisiblePixels(icon.toImage()));
    }
}

TEST(IconTheme, DrawnStandInWhereTheThemeHasNoIcon)
{
    IconTheme::inTheme(QStringLiteral("disk")); // the theme is set up once, first
    const QString before = QIcon::themeName();
    // A theme that does not exist forces the drawn pictures, whatever is installed on the machine.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    const QImage disk = IconTheme::pixmap(QStringLiteral("disk"), 16).toImage();
    // A key that is not in the table still gets a picture of the size asked for.
    const QImage unknown = IconTheme::pixmap(QStringLiteral("not-a-key"), 22).toImage();
    const QImage offLook = IconTheme::pixmap(QStringLiteral("a2z-off"), 16).toImage();
    const QImage onLook = IconTheme::pixmap(QStringLiteral("a2z"), 16).toImage();
    // The theme name is shared by the whole process, so it is put back before the checks, which
    // need only the images already taken.
    QIcon::setThemeName(before);

    EXPECT_EQ(disk, IconTheme::drawnPixmap(QStringLiteral("disk"), 16).toImage());
    EXPECT_TRUE(hasVisiblePixels(disk));
    EXPECT_EQ(unknown.size(), QSize(22, 22));
    // The drawn picture depends on the key, so two keys do not look the same.
    EXPECT_NE(disk, IconTheme::drawnPixmap(QStringLiteral("printer"), 16).toImage());
    EXPECT_NE(offLook, onLook); // "-off" shows the disabled look
}

TEST(IconTheme, StandardIconsFillAListUnderTheirKeys)
{
    cVBALImageList list;
    // The list is handed over without a call to Create; the filling sees to that and returns the
    // number of icons.
    EXPECT_EQ(IconTheme::fillStandardIcons(list), 57);
    EXPECT_EQ(list.IconSizeX(), 16);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("givestock")), 0);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("wordmail")), 56);
    // ItemIndex counts from 0 and ItemKey from 1, so "disk", at place 36 of the menu keys, is
    // number 37 here.
    EXPECT_EQ(list.ItemKey(37), QStringLiteral("disk"));
    EXPECT_EQ(list.ColourDepth(), cVBALImageList::SystemColourDepth());
}

TEST(AppIcon, WindowAndOwnerChainGetTheIcons)
{
    QWidget owner;
    QDialog dialog(&owner);
    QWidget plain;
    // The last step of the owner chain is the application's own icon, which outlives this test, so
    // it is kept here and put back at the end.
    const QIcon appBefore = QApplication::windowIcon();

    // The cache key changes when another icon is set, so an equal key means the owner was left
    // alone.
    const qint64 ownerBefore = owner.windowIcon().cacheKey();
    EXPECT_TRUE(appIcon::setWindowIcon(&plain, QStringLiteral("contracts")));
    EXPECT_FALSE(plain.windowIcon().isNull());
    EXPECT_EQ(owner.windowIcon().cacheKey(), ownerBefore); // without the flag, only the window

    EXPECT_TRUE(appIcon::setWindowIcon(&dialog, QStringLiteral("fist"), true));
    const QList<QSize> sizes = dialog.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    // With the flag set, the dialog's parent and the application get an icon of the same sizes.
    EXPECT_EQ(owner.windowIcon().availableSizes(), sizes);
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), sizes);

    QWidget untouched;
    // This widget has no icon of its own, so it reports the application's. An unknown name must
    // return false and leave that as it is.
    const qint64 key = untouched.windowIcon().cacheKey();
    EXPECT_FALSE(appIcon::setWindowIcon(&untouched, QStringLiteral("nosuchicon")));
    EXPECT_EQ(untouched.windowIcon().cacheKey(), key);
    QApplication::setWindowIcon(appBefore);
}
