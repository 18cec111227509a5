/*
 * Fills and serves one image list in which belts and arts share the key space: a belt is stored
 * under its bare key, an art behind a prefix. fill rebuilds the list from the database by way of
 * create and addicon, while SetIcon and updateicon later swap single pictures. The two getters
 * look a picture up by key and turn to MissingKey when it is absent.
 */
#include "devices/ArtIcons.h"

#include "lists/cVBALImageList.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace ArtIcons {
namespace {

// Older art rows hold the text "null" where no icon was chosen.
bool hasIconFile(const Db::Recordset& rs)
{
    const QString file = rs.textOr(QStringLiteral("icon"), QString()).trimmed();
    return !file.isEmpty() && file.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

void addFrom(cVBALImageList& list, Db::Recordset& rs, const QString& prefix)
{
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // A key met twice keeps its first icon.
        if (hasIconFile(rs) && !list.KeyExists(prefix + rs.text(QStringLiteral("k"))))
            addicon(list, prefix + rs.text(QStringLiteral("k")), rs.text(QStringLiteral("icon")));
    }
}

} // namespace

QString artKey(const QString& art)
{
    return QStringLiteral("art|") + art;
}

void create(cVBALImageList& list)
{
    list.setIconSizeX(Size);
    list.setIconSizeY(Size);
    list.setColourDepth(cVBALImageList::SystemColourDepth());
    list.Create();
}

void fill(cVBALImageList& list, Db::Connection& conn)
{
    create(list);
    // Belts first: the lists look belts up far more often than arts.
    auto belts =
        conn.openRecordset(QStringLiteral("select k, icon from belts where k is not null"));
    addFrom(list, *belts, QString());
    auto arts = conn.openRecordset(QStringLiteral("select k, icon from art where k is not null"));
    // The prefix must stay the one artKey puts in front, or lookups would miss the arts: the art
    // A1.5 is stored as "art|A1.5".
    addFrom(list, *arts, QStringLiteral("art|"));
}

int findicon(const cVBALImageList& list, const QString& key)
{
    return list.ItemIndex(key);
}

int addicon(cVBALImageList& list, const QString& key, const QString& iconFile)
{
    if (!list.AddFromFile(iconFile, cVBALImageList::Icon, key)) {
        qCWarning(lcDevices).noquote()
            << QStringLiteral("The icon of %1 could not be read from %2.").arg(key, iconFile);
        return -1;
    }
    return list.ItemIndex(key);
}

int SetIcon(cVBALImageList& list, const QString& key, const QString& iconFile)
{
    // The old picture goes before the new file is read, so an unreadable file leaves the key
    // without a picture and gives -1.
    if (list.KeyExists(key))
        list.RemoveImage(key);
    return addicon(list, key, iconFile);
}

int updateicon(cVBALImageList& list, const QString& key, const QImage& image)
{
    // As in SetIcon, the old picture is already gone if the new one cannot be added.
    if (list.KeyExists(key))
        list.RemoveImage(key);
    // Drawn pictures come with their own transparency: no colour is masked out.
    if (!list.AddFromHandle(image, cVBALImageList::Icon, key))
        return -1;
    return list.ItemIndex(key);
}

QPixmap getbitmap16(const cVBALImageList& list, const QString& key)
{
    if (list.KeyExists(key))
        return list.ItemPicture(key);
    return list.ItemPicture(QLatin1String(MissingKey));
}

QIcon geticon16(const cVBALImageList& list, const QString& key)
{
    if (list.KeyExists(key))
        return list.ItemCopyOfIcon(key);
    return list.ItemCopyOfIcon(QLatin1String(MissingKey));
}

} // namespace ArtIcons
