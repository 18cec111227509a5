// The schedule window's saved views: the display list stored under a name for the user, the
// user's views under the Views menu, and a view applied in place of the display list.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/cComboData.h"
#include "menus/ui/menusItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/popupmenu/PopupMenu.h"
#include "schedule/SavedViews.h"
#include "schedule/ui/dlgManageViews.h"
#include "schedule/ui/dlgsaveview.h"
#include "schedule/ui/frmSched.h"

namespace {

// The prefix marks a menu key as a saved view and is followed by the view's key, as in "view.42".
// The separator's key has no dot, so it fails the prefix test and has to be matched by itself.
const QString kSavedViewPrefix = QStringLiteral("view.");
const QString kSavedViewSeparator = QStringLiteral("viewsep1");

} // namespace

// Joins the displayed rows in grid order, each as one type letter and its key: a student row 12
// followed by a dojang row 3 gives "s12|d3". applyView() takes this text apart again, so the
// letters and the bar must stay the same in both. An empty grid gives an empty text.
QString frmSched::displaySpec() const
{
    QStringList entries;
    const Grid& display = grid();
    for (int row = 0; row < display.rowCount(); ++row)
        entries << (display.text(row, QStringLiteral("type")) == QLatin1String("student")
                        ? QStringLiteral("s")
                        : QStringLiteral("d")) +
                       display.text(row, QStringLiteral("k"));
    return entries.join(QLatin1Char('|'));
}

// With `exists` set, `key` must already name the stored view. Yes replaces its spec, No returns
// false, and Cancel returns true with nothing stored. Otherwise a view is added and `key` receives
// its new key.
bool frmSched::saveview(QString& key, QString& name, bool& exists)
{
    const QString spec = displaySpec();
    if (exists) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Overwrite Existing View?"),
             QStringLiteral("The view '") + name + QStringLiteral("' already exists, overwrite?"),
             Dialogs::Icon::None, Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
        if (answer == Dialogs::No)
            return false;
        if (answer == Dialogs::Yes)
            SavedViews::replace(key, name, spec);
        return true;
    }
    // Only this path rebuilds the menu: an overwritten view keeps its key there.
    key = SavedViews::add(Routines::gUser(), name, spec);
    reloadviewmenu();
    return true;
}

void frmSched::reloadviewmenu()
{
    cComboData& views = DataLinks::gViews();
    views.Requery();
    PopupMenu& bar = menubar();
    menus::removeItems(bar, [](const QString& key) {
        return key.startsWith(kSavedViewPrefix) || key == kSavedViewSeparator;
    });
    // Looked up after the old items are gone, as removing them can shift positions. With 0 for the
    // heading, or with no views, neither the separator nor a view is added.
    const int top = bar.indexOfKey(QStringLiteral("mnuViewTOP"));
    Db::Recordset& rs = views.Recordset();
    rs.moveFirst();
    if (top != 0 && !rs.eof()) {
        menus::addItem(bar, QStringLiteral("-Saved Views"), top, {}, kSavedViewSeparator);
        for (; !rs.eof(); rs.moveNext())
            menus::addNamedCommand(bar, rs.text(QStringLiteral("name")), top, {},
                                   kSavedViewPrefix + rs.text(QStringLiteral("k")), true);
    }
    showMenuBar();
}

void frmSched::applyView(const QString& menuKey)
{
    // The view is looked up before the grid is touched, so a key that finds no row leaves the
    // display as it was.
    Db::Connection& conn = DBCalls::gConn();
    auto view = conn.openRecordset(QStringLiteral("select * from views where [type]=1 and k=?"),
                                   {menuKey.mid(kSavedViewPrefix.size())});
    if (view->eof())
        return;
    Grid& display = grid();
    // Rows go from the last upwards, so no remaining row changes its index during the loop.
    while (display.rowCount() > 0)
        display.removeRow(display.rowCount() - 1);
    const QStringList entries =
        view->textOr(QStringLiteral("spec"), QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        // "s12" splits into the letter, which picks the table, and the key "12".
        const QString id = entry.mid(1);
        const bool instructor = entry.startsWith(QLatin1Char('s'));
        auto found =
            instructor
                ? conn.openRecordset(QStringLiteral("select [Given Names] & ' ' & [Surname] as "
                                                    "caption from members where k=?"),
                                     {id})
                : conn.openRecordset(
                      QStringLiteral("select [dojang] as caption from dojangs where k=?"), {id});
        // A member or dojang no longer found is left out, and the rest of the view still applies.
        if (found->eof())
            continue;
        const QString type = instructor ? QStringLiteral("student") : QStringLiteral("dojang");
        // An entry repeated in the spec gets one row only.
        if (isDisplayed(id, type))
            continue;
        const int row = display.addRow(found->textOr(QStringLiteral("caption"), QString()));
        display.setValue(row, QStringLiteral("k"), id);
        display.setValue(row, QStringLiteral("type"), type);
    }
    // Once for the whole view, an empty one too.
    reloadsched(true);
}

void frmSched::doViewMenu(const QString& key)
{
    if (key == QLatin1String("save")) {
        dlgsaveview ask(this);
        ask.setup(this);
        ask.exec();
    } else if (key == QLatin1String("rendel")) {
        dlgManageViews manage(this);
        manage.exec();
        // Rebuilt however the dialog was closed, since its result is not looked at.
        reloadviewmenu();
    } else if (key.startsWith(kSavedViewPrefix)) {
        applyView(key);
    }
}

void frmSched::enableViewMenu()
{
    PopupMenu& bar = menubar();
    // Saving needs at least one displayed row, and "rendel" at least one stored view.
    bar.setEnabled(bar.indexOfKey(QStringLiteral("save")), grid().rowCount() > 0);
    Db::Recordset& views = DataLinks::gViews().Recordset();
    // The recordset is shared and may stand at its end after reloadviewmenu(), so it is rewound
    // before eof() is taken to mean that there are no views.
    views.moveFirst();
    bar.setEnabled(bar.indexOfKey(QStringLiteral("rendel")), !views.eof());
}
