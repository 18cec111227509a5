/*
 * Fills a PopupMenu with the bar for one kind of window. buildMenuBar picks the menus and their
 * order by kind, and small helpers turn tables of Entry literals into items: addTop makes a
 * heading, and the index it returns is the parent under which add places the items. The key given
 * to each item is its identity, used here for the availability test and for setting the check
 * mark. Items must be added after their heading, and the order of the calls is the order on the
 * bar.
 */
#include "menus/ui/menusBar.h"

#include "core/DBCalls.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusContext.h"
#include "menus/ui/menusItems.h"
#include "menus/ui/menusServices.h"
#include "menus/ui/menusStudent.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>

namespace menus {
namespace {

// One menu line as string literals, read as UTF-8. The optional fields must be empty strings and
// not null, because add reads the first character of shortcut without a null test.
struct Entry
{
    const char* caption;
    const char* shortcut; // "" for none
    const char* key;
    const char* icon; // "" for none
    const char* help; // "" for none
};

// Parent 0 puts the item on the bar itself; -1 means no icon, the same value iconIndex gives for
// an empty key.
int addTop(PopupMenu& bar, const QString& caption, const QString& key)
{
    return bar.addItem(caption, QString(), 0, 0, -1, false, true, key);
}

// Builds one item from an Entry. The shortcut becomes part of the caption after a tab, as in
// "&Save Student Details", tab, "Ctrl+S"; nothing here binds the key press. An unavailable item is
// still added, but disabled and with its help text passed through notAvailableTip.
int add(PopupMenu& bar, int parent, const Entry& e, bool available = true)
{
    QString caption = QString::fromUtf8(e.caption);
    if (*e.shortcut)
        caption += QLatin1Char('\t') + QString::fromUtf8(e.shortcut);
    const QString help = QString::fromUtf8(e.help);
    return bar.addItem(caption, available ? help : Routines::notAvailableTip(help), 0, parent,
                       iconIndex(QString::fromUtf8(e.icon)), false, available,
                       QString::fromUtf8(e.key));
}

// Items whose window or service may be missing in this program are disabled.
void addShared(PopupMenu& bar, int parent, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        add(bar, parent, e, commandAvailable(QString::fromUtf8(e.key)));
}

// A top-level menu with its items; returns the menu's index.
int addMenu(PopupMenu& bar, const QString& caption, const QString& key,
            std::initializer_list<Entry> entries)
{
    const int top = addTop(bar, caption, key);
    addShared(bar, top, entries);
    return top;
}

// Takes the index of a File menu that already exists, so the member record can put its own items
// above these while the other windows start with them.
void addLayoutItems(PopupMenu& bar, int file)
{
    addShared(bar, file,
              {{"&Save Window Layout", "", "savelayout", "", "Save current window layout"},
               {"-", "", "filesep2", "", ""},
               {"Exi&t and Save Window Layout", "", "exitsave", "",
                "Exit the program and save window layout"},
               {"E&xit", "", "exit", "", "Exit the program"}});
}

void addFileMenu(PopupMenu& bar)
{
    addLayoutItems(bar, addTop(bar, QStringLiteral("&File"), QStringLiteral("mnuFileTOP")));
}

void addMemberFileMenu(PopupMenu& bar)
{
    // addMenu is an argument and so runs first: the member items are in place before the layout
    // items follow.
    addLayoutItems(bar, addMenu(bar, QStringLiteral("&File"), QStringLiteral("mnuFileTOP"),
                                {{"&Change Membership Number", "", "memnum", "", ""},
                                 {"&Save Student Details", "Ctrl+S", "save", "disk", ""},
                                 {"-", "", "filesep1", "", ""}}));
}

void addPictureMenu(PopupMenu& bar)
{
    addMenu(bar, QStringLiteral("Picture"), QStringLiteral("mnuPictureTOP"),
            {{"Cu&t", "", "cut", "cut", ""},
             {"&Copy", "", "copy", "copy", ""},
             {"&Paste", "", "paste", "paste", ""},
             {"Clea&r", "", "clear", "", ""},
             {"-", "", "picsep1", "", ""},
             {"&Load", "", "load", "disk", ""},
             {"&Aquire...", "", "acquire", "camera", ""},
             {"&Edit...", "", "editing", "", ""}});
}

// withList chooses between two sets of items under the same heading; the member record and
// schedule bars pass false.
void addPrintMenu(PopupMenu& bar, bool withList)
{
    const int print = addTop(bar, QStringLiteral("&Print"), QStringLiteral("mnuPrintTOP"));
    if (withList)
        addShared(bar, print,
                  {{"&List...", "", "printlist", "", ""}, {"-", "", "reportsep", "", ""}});
    else
        addShared(bar, print, {{"&temp...", "", "report.", "", ""}});
}

void addScheduleMenus(PopupMenu& bar)
{
    const int sched = addTop(bar, QStringLiteral("&Schedule"), QStringLiteral("mnuSchedTOP"));
    // The index of New, itself an item under Schedule, serves as the parent of the three lines
    // that follow, which makes it a submenu.
    const int newMenu = menus::addItem(bar, QStringLiteral("&New"), sched, QString(),
                                       QStringLiteral("mnuNEWSCHEDTop"));
    // In this function add is called directly, without commandAvailable, so its items are enabled
    // in every case.
    for (const Entry& e :
         {Entry{"&Class...", "", "add", "", ""}, Entry{"&Event...", "", "addevent", "", ""},
          Entry{"&Holiday...", "", "addholiday", "", ""}})
        menus::add(bar, newMenu, e);
    for (const Entry& e :
         {Entry{"&Edit Class...", "", "edit", "", ""},
          Entry{"&Delete Class", "", "delete", "delete", ""}, Entry{"-", "", "schedsep1", "", ""},
          Entry{"Set &Last Class", "", "setlast", "", ""}, Entry{"-", "", "schedsep2", "", ""},
          Entry{"Print...", "", "print", "printer", ""}})
        menus::add(bar, sched, e);

    const int views = addTop(bar, QStringLiteral("&Views"), QStringLiteral("mnuViewTOP"));
    menus::add(bar, views, {"&Save...", "", "save", "", ""});
    menus::add(bar, views, {"&Rename/Delete Views...", "", "rendel", "", ""});
}

void addSettingsMenu(PopupMenu& bar)
{
    // A doubled && in a caption is the usual menu notation for a visible ampersand; a single &
    // marks the access key.
    addMenu(bar, QStringLiteral("Settings"), QStringLiteral("mnuSettingsTOP"),
            {{"&Planner (Classes, Events, and Holidays)...", "", "sched", "calendar", ""},
             {"&Packages, Discounts && Contract Types...", "", "manfees", "toolbox", ""},
             {"&Reports...", "", "reports", "printer", ""},
             {"&Venues...", "", "venues", "", ""},
             {"-", "", "settingssep1", "", ""},
             {"&Options...", "", "options", "options", ""}});
}

void addWindowsMenu(PopupMenu& bar)
{
    addMenu(bar, QStringLiteral("&Windows"), QStringLiteral("mnuWindowTOP"),
            {{"Student &Browser...", "F2", "browse", "students", ""},
             {"&Attendance...", "F3", "attend", "attend", ""},
             {"&Events...", "F4", "event", "event", ""},
             {"-", "", "windowfixsep1", "", ""},
             {"&Contracts...", "F5", "contracts", "contracts", ""},
             {"&Items...", "F6", "stock", "crate", ""},
             {"A&ccounts...", "F7", "account", "money", ""},
             {"S&uppliers and Purchase Orders...", "F8", "suppliers", "truck", ""},
             {"&Todo List...", "F9", "todo", "clock", ""}});
}

void addHelpMenu(PopupMenu& bar)
{
    addMenu(bar, QStringLiteral("&Help"), QStringLiteral("mnuHelpTOP"),
            {{"&Contents...", "F1", "hlpcontents", "help", ""},
             {"&Index...", "", "hlpindex", "helpindex", ""},
             {"&Search...", "", "hlpsearch", "helpsearch", ""},
             {"Show &Me...", "", "hlpshowme", "", ""},
             {"-", "", "hlpsep1", "", ""},
             {"&Tip of the Day...", "", "hlptip", "", ""},
             {"Check for &Updates...", "", "hlpupdatecheck", "", ""},
             {"-", "", "hlpsep2", "", ""},
             {"&About Talvora...", "", "hlpabout", "", ""}});
    // The item is looked up by key, so this has to follow addMenu. The mark shows the setting as
    // it stands when the bar is built.
    bar.setChecked(bar.indexOfKey(QStringLiteral("hlpupdatecheck")),
                   DBCalls::settings().gCheckUpdates);
}

} // namespace

// parent is the index the Edit heading goes under; buildMenuBar passes 0, which puts it on the
// bar.
void addEditMenu(MenuBarKind kind, PopupMenu& menubar, int parent, QWidget*)
{
    switch (kind) {
    case MemberListBar:
    case MonthBar:
    case EventsBar:
    case ReportLibraryBar:
    case SuppliersBar:
    case PurchaseOrderBar: {
        const int edit = menubar.addItem(QStringLiteral("&Edit"), QString(), 0, parent, -1, false,
                                         true, QStringLiteral("mnuEditTOP"));
        add(menubar, edit, {"Select &All", "Ctrl+A", "selectall", "", "Select all Items"});
        break;
    }
    default:
        break;
    }
}

void buildMenuBar(MenuBarKind kind, PopupMenu& menubar, QWidget* form)
{
    startMenu(menubar, form);

    // The member record has its own File and Picture menus and no Edit menu; the other kinds share
    // the plain File menu and differ in what follows it.
    if (kind == MemberRecordBar) {
        addMemberFileMenu(menubar);
        addPictureMenu(menubar);
        addPrintMenu(menubar, false);
    } else {
        addFileMenu(menubar);
        addEditMenu(kind, menubar, 0, form);
        switch (kind) {
        case MemberListBar:
        case MonthBar:
        case EventsBar:
            addPrintMenu(menubar, true);
            // The inner addTop runs first and supplies the parent index. The last argument comes
            // from the traits of form, so windows that share a kind can still differ here.
            addStudentItems(
                menubar,
                addTop(menubar, QStringLiteral("&Student"), QStringLiteral("mnuStudentsTOP")),
                WindowKinds::traitsOf(form).cancelsPromotion);
            break;
        case ReportLibraryBar:
            addReportEditItems(menubar, addTop(menubar, QStringLiteral("&Reports"),
                                               QStringLiteral("mnuReportTOP")));
            break;
        case ScheduleBar:
            addPrintMenu(menubar, false);
            addScheduleMenus(menubar);
            break;
        case SuppliersBar:
        case PurchaseOrderBar:
            addPrintMenu(menubar, true);
            addSupplierItems(menubar, addTop(menubar, QStringLiteral("&Supplier"),
                                             QStringLiteral("mnuSupplierTOP")));
            break;
        case StockLibraryBar:
            addPrintMenu(menubar, true);
            addItemMenuItems(
                menubar, addTop(menubar, QStringLiteral("&Item"), QStringLiteral("mnuItemTOP")));
            break;
        case AccountsBar:
            addPrintMenu(menubar, true);
            break;
        // FeesBar ends up here and gets only File, Settings, Windows and Help.
        default:
            break;
        }
    }
    addSettingsMenu(menubar);
    addWindowsMenu(menubar);
    addHelpMenu(menubar);
}

} // namespace menus
