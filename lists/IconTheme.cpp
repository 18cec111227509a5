/*
 * Turns the program's icon keys into pictures. A key is looked up in one table for its theme name;
 * the theme's icon is used if it exists, and otherwise a coloured tile is drawn from the key
 * itself, so an unknown key still gets a picture. The theme is set up on the first call that needs
 * it. The table also decides which icons go into the shared menu image list and in what order.
 */
#include "lists/IconTheme.h"

#include "lists/cVBALImageList.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

namespace IconTheme {

namespace {

struct Entry
{
    const char* key;
    const char* themeName;
    // "a2z" and "a2z-off" name the same theme icon and differ only in this flag.
    bool off;  // shown in the disabled look
    // Only entries with this set reach menuIconKeys and, through it, the image list.
    bool menu; // one of the shared menu icons (the rest are window icons)
};

// The one table from the program's icon keys to the theme's names. The menu icons stand in
// the order of the shared icon list.
constexpr Entry Table[] = {
    {"givestock", "document-send", false, true},
    {"exclamation", "dialog-warning", false, true},
    {"pim-cutend", "view-right-close", false, true},
    {"pim-newcover", "document-new", false, true},
    {"pim-cutfront", "view-left-close", false, true},
    {"pim-delay", "chronometer-pause", false, true},
    {"pim-delayall", "view-calendar-timeline", false, true},
    {"pim-delaypay", "wallet-closed", false, true},
    {"pim-moveto", "go-jump", false, true},
    {"pim-stretchto", "zoom-fit-width", false, true},
    {"checked", "checkbox", false, true},
    {"unchecked", "edit-select-none", false, true},
    {"contracts", "document-sign", false, true},
    {"schedcash", "view-financial-account-cash", false, true},
    {"return", "edit-undo", false, true},
    {"field", "insert-text", false, true},
    {"promoteicon", "arrow-up-double", false, true},
    {"trophy", "games-highscores", false, true},
    {"clock", "clock", false, true},
    {"a2z", "view-sort-ascending", false, true},
    {"a2z-off", "view-sort-ascending", true, true},
    {"z2a", "view-sort-descending", false, true},
    {"z2a-off", "view-sort-descending", true, true},
    {"folder", "folder", false, true},
    {"editreport", "document-edit", false, true},
    {"truck", "car", false, true},
    {"clipboard", "view-pim-tasks", false, true},
    {"options", "configure", false, true},
    {"editstudent", "user-properties", false, true},
    {"toolbox", "tools", false, true},
    {"money", "wallet-open", false, true},
    {"export", "document-export", false, true},
    {"import", "document-import", false, true},
    {"printpreview", "document-print-preview", false, true},
    {"newinfamily", "user-group-new", false, true},
    {"help", "help-contents", false, true},
    {"disk", "document-save", false, true},
    {"printer", "document-print", false, true},
    {"envelope", "mail-message", false, true},
    {"helpsearch", "edit-find", false, true},
    {"copy", "edit-copy", false, true},
    {"helpindex", "view-list-text", false, true},
    {"cut", "edit-cut", false, true},
    {"paste", "edit-paste", false, true},
    {"crate", "package-x-generic", false, true},
    {"newstudent", "list-add-user", false, true},
    {"students", "group", false, true},
    {"event", "view-calendar-special-occasion", false, true},
    {"camera", "camera-photo", false, true},
    {"attend", "meeting-attending", false, true},
    {"calendar", "view-calendar-month", false, true},
    {"delete", "edit-delete", false, true},
    {"collapse", "collapse-all", false, true},
    {"showhidden", "view-hidden", false, true},
    {"studentsearch", "edit-find-user", false, true},
    {"worddoc", "x-office-document", false, true},
    {"wordmail", "mail-send", false, true},
    {"fist", "user-identity", false, false},
    // Pictures the background window holds for other windows, and the drag pointers.
    {"tick", "dialog-ok-apply", false, false},
    {"give", "go-next", false, false},
    {"picempty", "image-x-generic", false, false},
    {"pmissing", "image-missing", false, false},
    {"pload", "view-refresh", false, false},
    {"pnewpo", "document-new", false, false},
    {"popenpo", "document-open", false, false},
    {"prevmonth", "go-previous", false, false},
    {"nextmonth", "go-next", false, false},
    {"printsetup", "document-print-frame", false, false},
};

// Ignores case and returns the first match, so a repeated key further down would never be reached.
// Null means the key is unknown; callers must test for it.
const Entry* find(const QString& key)
{
    for (const Entry& entry : Table) {
        if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// Platforms without an icon theme of their own (offscreen, minimal desktops) search no
// system folders: add the freedesktop ones and pick the theme once.
void ensureTheme()
{
    // The static initialiser runs once per process. Later calls cost nothing and do not set the
    // theme again.
    static const bool ready = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
            // New folders go behind the existing search paths, and a folder already listed is not
            // added twice.
            if (!paths.contains(icons))
                paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QLatin1String(ThemeName));
        return true;
    }();
    Q_UNUSED(ready);
}

QPixmap disabledLook(const QPixmap& normal)
{
    return QIcon(normal).pixmap(normal.size(), QIcon::Disabled);
}

} // namespace

const QStringList& menuIconKeys()
{
    // Keeps the table's order, so moving or inserting a menu entry shifts the position of the
    // icons after it. The list is built once, and the returned reference stays valid.
    static const QStringList keys = [] {
        QStringList list;
        for (const Entry& entry : Table) {
            if (entry.menu)
                list << QLatin1String(entry.key);
        }
        return list;
    }();
    return keys;
}

// Answers from the table alone, so a name can come back for an icon the theme does not have;
// inTheme tests that. An unknown key gives an empty string.
QString themeIconName(const QString& key)
{
    const Entry* entry = find(key);
    return entry ? QLatin1String(entry->themeName) : QString();
}

bool inTheme(const QString& key)
{
    ensureTheme();
    const Entry* entry = find(key);
    return entry && QIcon::hasThemeIcon(QLatin1String(entry->themeName));
}

QPixmap pixmap(const QString& key, int size)
{
    ensureTheme();
    const Entry* entry = find(key);
    QPixmap result;
    if (entry && QIcon::hasThemeIcon(QLatin1String(entry->themeName))) {
        result = QIcon::fromTheme(QLatin1String(entry->themeName)).pixmap(size, size);
        // A theme may supply another size than asked for. Scaling keeps the proportions, so a 16
        // by 12 picture asked for at 32 becomes 32 by 24, not a full square.
        if (result.size() != QSize(size, size))
            result = result.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Reached for an unknown key, for an icon missing from the theme, and for a theme icon that
    // yields no picture.
    if (result.isNull())
        result = drawnPixmap(key, size);
    // Applied last, so a drawn tile is greyed in the same way as a theme icon.
    return entry && entry->off ? disabledLook(result) : result;
}

QIcon icon(const QString& key)
{
    QIcon result;
    // Each size is fetched separately, so a theme with its own drawing for a size has it used
    // instead of one picture scaled for all.
    for (const int size : {16, 22, 32, 48})
        result.addPixmap(pixmap(key, size));
    return result;
}

QPixmap drawnPixmap(const QString& key, int size)
{
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    // Lower case matches the lookup in find, so "Folder" and "folder" get the same tile.
    const QString base = key.toLower();
    // The seed is given explicitly, here and for the mark, so a key's tile does not change from
    // one run to the next. The remainder is a hue from 0 to 359.
    const QColor colour = QColor::fromHsv(int(qHash(base, 0) % 360), 150, 190);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set in by half a pixel so that the one-pixel outline falls inside the image; at size 16 it
    // runs from 0.5 to 15.5.
    const QRectF outer(0.5, 0.5, size - 1.0, size - 1.0);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawRoundedRect(outer, size / 5.0, size / 5.0);
    // A second mark placed by the key, so neighbouring tiles of one colour still differ.
    const int slot = int(qHash(base, 1) % 4);
    const double half = size / 2.0;
    const QRectF mark(slot % 2 ? half : size / 8.0, slot / 2 ? half : size / 8.0, size * 3 / 8.0,
                      size * 3 / 8.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.lighter(170));
    painter.drawEllipse(mark);
    // Painting must be finished before the image is converted.
    painter.end();
    return QPixmap::fromImage(tile);
}

// Size and colour depth are set before Create, and the pictures are added after it. Each is stored
// under its key in the order of menuIconKeys, and the list's own count is returned.
int fillStandardIcons(cVBALImageList& list, int size)
{
    list.setIconSizeX(size);
    list.setIconSizeY(size);
    list.setColourDepth(cVBALImageList::SystemColourDepth());
    list.Create();
    for (const QString& key : menuIconKeys())
        list.AddFromHandle(pixmap(key, size).toImage(), cVBALImageList::Icon, key);
    return list.ImageCount();
}

} // namespace IconTheme
