/*
 * Gathers the open windows into two record lists and shows them as menu items under two headings.
 * A refill clears the old items, the old window icons and both lists before it collects, sorts and
 * adds the windows anew. An item's key is a prefix and a number kept on the window as a property,
 * and the window's icon is filed under the same key. Records hold no window pointer: a number
 * leads back to its window through a search of the loaded forms.
 */
#include "menus/ui/menusWindowList.h"

#include "core/Session.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/WindowKinds.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusItems.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>

namespace menus {
namespace {

const char* const kHandle = "talvoraWindowHandle";
const QString kWindowPrefix = QStringLiteral("wind.");

// Windows that are shown from their own menu commands, hidden helpers and the help window are
// left out by their kind.
bool listed(QWidget* window)
{
    return WindowKinds::traitsOf(window).inWindowMenu;
}

void addGroup(PopupMenu& menubar, int parent, QList<WindowRecord>& records, const QString& heading,
              const QString& headingKey)
{
    if (records.isEmpty())
        return;
    menubar.addItem(heading, QString(), 0, parent, -1, false, true, headingKey);
    sortWindowList(records, 0, int(records.size()) - 1);
    for (const WindowRecord& record : std::as_const(records)) {
        // The icon is looked up by the window's key, so it must be in the image list before the
        // group is added.
        menubar.addLiteralItem(record.caption, QString(), 0, parent, gIcons().ItemIndex(record.key),
                               false, true, record.key);
    }
}

// The login's latest refill; closedb forgets it with the windows it named.
struct WindowRecords
{
    QList<WindowRecord> students;
    QList<WindowRecord> others;
};

} // namespace

QList<WindowRecord>& gStudentWindows()
{
    return Session::current().part<WindowRecords>().students;
}

QList<WindowRecord>& gOtherWindows()
{
    return Session::current().part<WindowRecords>().others;
}

// The number is given at the first call and read back from the property afterwards. The counter is
// raised before use, so the first window gets 1 and 0 is no window's handle.
qint64 windowHandle(QWidget* window)
{
    static qint64 next = 0;
    QVariant handle = window->property(kHandle);
    if (!handle.isValid()) {
        handle = ++next;
        window->setProperty(kHandle, handle);
    }
    return handle.toLongLong();
}

QWidget* windowOfHandle(qint64 handle)
{
    const auto forms = Routines::loadedForms();
    for (QWidget* form : forms) {
        const QVariant own = form->property(kHandle);
        // A window never asked for its handle has no property; without the validity test it would
        // read as 0 and match a handle of 0.
        if (own.isValid() && own.toLongLong() == handle)
            return form;
    }
    return nullptr;
}

void fillWindowMenu(PopupMenu& menubar, QWidget* form)
{
    removeItems(menubar, [](const QString& key) {
        return key.startsWith(kWindowPrefix) || key == QLatin1String("windsep1") ||
               key == QLatin1String("windsep2");
    });

    cVBALImageList& icons = gIcons();
    // Images past gIconCount() are window icons of the previous refill. Taking them from the end
    // leaves the indexes of the fixed icons unchanged.
    while (icons.ImageCount() > gIconCount())
        icons.RemoveImage(icons.ImageCount() - 1);

    gStudentWindows().clear();
    gOtherWindows().clear();
    const auto forms = Routines::loadedForms();
    for (QWidget* window : forms) {
        if (window == form || !listed(window))
            continue;
        const QString caption = window->windowTitle();
        const WindowRecord record{caption, caption.toLower(),
                                  kWindowPrefix + QString::number(windowHandle(window))};
        if (WindowKinds::of(window) == &StudentKind)
            gStudentWindows().append(record);
        else
            gOtherWindows().append(record);
        icons.AddFromHandle(
            window->windowIcon().pixmap(icons.IconSizeX(), icons.IconSizeY()).toImage(),
            cVBALImageList::Icon, record.key);
    }

    const int parent = menubar.indexOfKey(QStringLiteral("mnuWindowTOP"));
    addGroup(menubar, parent, gStudentWindows(), QStringLiteral("-Student Details"),
             QStringLiteral("windsep1"));
    addGroup(menubar, parent, gOtherWindows(), QStringLiteral("-Other Windows"),
             QStringLiteral("windsep2"));
}

// The pivot is a copy, because the swaps can move the record it came from. For "c", "a", "b" the
// pivot is "a": the first swap gives "a", "c", "b", and the call for the last two puts them in
// order. Equal captions may end in either order.
void sortWindowList(QList<WindowRecord>& records, int first, int last)
{
    if (first >= last)
        return;
    const QString pivot = records.at((first + last) / 2).lowerCaption;
    int i = first;
    int j = last;
    while (i <= j) {
        while (records.at(i).lowerCaption < pivot && i < last)
            ++i;
        while (pivot < records.at(j).lowerCaption && j > first)
            --j;
        if (i <= j) {
            records.swapItemsAt(i, j);
            ++i;
            --j;
        }
    }
    if (first < j)
        sortWindowList(records, first, j);
    if (i < last)
        sortWindowList(records, i, last);
}

} // namespace menus
