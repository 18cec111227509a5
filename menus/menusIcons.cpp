/*
 * Keeps one icon list and one icon count for the whole program, fills a list from another image
 * list and turns icon keys into indexes.
 */
#include "menus/menusIcons.h"

#include "lists/cVBALImageList.h"

namespace menus {

cVBALImageList& gIcons()
{
    static cVBALImageList icons;
    return icons;
}

int& gIconCount()
{
    static int count = 0;
    return count;
}

void loadMenuIcons(cVBALImageList& imageList, const cVBALImageList& source, int& count)
{
    imageList.setColourDepth(cVBALImageList::SystemColourDepth());
    imageList.setIconSizeX(source.IconSizeX());
    imageList.setIconSizeY(source.IconSizeY());
    imageList.Create();
    count = source.ImageCount();
    // ItemKey counts from 1 and image from 0, so the first pass pairs image(0) with ItemKey(1).
    for (int i = 1; i <= count; ++i) {
        // No mask colour: the top-left pixel's colour is the transparent one.
        imageList.AddFromHandle(source.image(i - 1), cVBALImageList::Bitmap, source.ItemKey(i));
    }
}

int iconIndex(const QString& key)
{
    if (key.isEmpty())
        return -1;
    return gIcons().ItemIndex(key);
}

} // namespace menus
