/*
 * Keeps one layout record per kind of window in m_cache and hands each window a working copy.
 * getdefaults reads a kind's record from windowdefaults the first time it is asked for and answers
 * from the cache after that. Resizes and column widths go into the cached record as they happen,
 * while a new sort stays in the window's copy until setdefaults puts that copy in the cache;
 * savedefaults then writes the whole cache. Sizes and widths are held in twips, so the widgets'
 * pixels are converted on the way in.
 */
#include "lists/ui/cWindowDefaults.h"

#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "core/Session.h"
#include "core/ui/WindowFactory.h"
#include "lists/ListCodeSorting.h"
#include "platform/base/LogCategories.h"
#include "platform/base/SkipLogged.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridError.h"
#include "platform/grid/GridLevel.h"

#include <QWidget>
#include <cmath>

namespace {

// Set on a grid between a column resize and the header click that ends it.
const char* const kResizeClickPending = "talvoraResizeClickPending";

qint32 twipsOf(int pixels)
{
    return qint32(std::lround(Twips::fromPixels(pixels)));
}

// A header picture is only a hint: a stored key whose column has gone keeps none.
void sortIcon(GridLevel& level, const QString& key, const QString& icon)
{
    skipLogged(lcLayout, "sort picture", [&] { ListCode::setsorticon(level, key, icon); });
}

QString sortIconOf(int order)
{
    return order == 0 ? QStringLiteral("a2z") : QStringLiteral("z2a");
}

} // namespace

QString cWindowDefaults::formName(const QWidget* form)
{
    return WindowFactory::kindOf(form);
}

cformdefault* cWindowDefaults::findform(const QString& name) const
{
    for (const auto& record : m_cache) {
        if (record->window == name)
            return record.get();
    }
    return nullptr;
}

cformdefault* cWindowDefaults::loadform(const QString& name)
{
    // The record enters the cache before anything is read, so a kind with no user or no stored row
    // still has a blank one there. Later calls find it instead of querying again, and resizes have
    // a record to go to.
    auto record = std::make_shared<cformdefault>();
    record->window = name;
    m_cache.push_back(record);
    const QString user = Routines::gUser();
    if (user.isEmpty())
        return record.get();
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from windowdefaults where userk=? and formname=?"), {user, name});
    if (!(rs->bof() && rs->eof())) {
        rs->moveFirst();
        record->readdefaults(*rs);
    }
    return record.get();
}

std::shared_ptr<cformdefault> cWindowDefaults::getdefaults(QWidget* form)
{
    const QString name = formName(form);
    auto r = std::make_shared<cformdefault>();
    // A kind not cached yet gives null here; its name then fails the test below, which loads the
    // record.
    r->copy(findform(name));
    if (r->window != name)
        r->copy(loadform(name));
    // A height below 1 stands for no stored size. The form's own size goes only into the copy, so
    // hasStoredSize stays false until a resize or setdefaults brings one into the cache.
    if (r->height < 1) {
        r->width = twipsOf(form->width());
        r->height = twipsOf(form->height());
        r->maximised = form->isMaximized();
    } else {
        form->resize(Twips::toPixels(r->width), Twips::toPixels(r->height));
        if (r->maximised)
            form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    return r;
}

bool cWindowDefaults::hasStoredSize(const QWidget* form) const
{
    // Looks only in the cache, so a size in the table does not count until getdefaults has loaded
    // the kind.
    const cformdefault* record = findform(formName(form));
    return record && record->height >= 1;
}

void cWindowDefaults::setdefaults(const std::shared_ptr<cformdefault>& defaults)
{
    if (!defaults)
        return;
    for (auto& record : m_cache) {
        if (record->window == defaults->window) {
            // The pointer itself is kept, so later changes to the caller's object are changes to
            // the cached record too. A window with no cached record is not added.
            record = defaults;
            return;
        }
    }
}

void cWindowDefaults::savedefaults()
{
    const QString user = Routines::gUser();
    // Without a user there is nobody to keep the layouts for.
    if (user.isEmpty() || m_cache.empty())
        return;
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    for (const auto& record : m_cache) {
        // The update goes first and the insert follows only when no row matched, so saving again
        // does not add a second row. The two statements list their columns in different orders,
        // and each value list must follow its own.
        const qint64 changed = conn.execute(
            QStringLiteral("update windowdefaults set height=?, width=?, maximised=?, "
                           "sortcols=?, sortorders=?, widths=? where userk=? and formname=?"),
            {record->height, record->width, record->maximisedtext(), record->sortnamestring(),
             record->sortorderstring(), record->colwidthstring(), user, record->window});
        if (changed < 1) {
            conn.execute(QStringLiteral("insert into windowdefaults (userk, formname, height, "
                                        "width, sortcols, sortorders, maximised, widths) "
                                        " values (?,?,?,?,?,?,?,?)"),
                         {user, record->window, record->height, record->width,
                          record->sortnamestring(), record->sortorderstring(),
                          record->maximisedtext(), record->colwidthstring()});
        }
    }
    tx.commit();
}

void cWindowDefaults::resize_event(QWidget* form)
{
    cformdefault* record = findform(formName(form));
    if (!record)
        return;
    record->width = twipsOf(form->width());
    record->height = twipsOf(form->height());
    record->maximised = form->isMaximized();
}

void cWindowDefaults::colwidth(QWidget* f, cformdefault& defaults, int col, qint32 width)
{
    defaults.Setcolwidth(col, width);
    if (cformdefault* record = findform(formName(f)))
        record->Setcolwidth(col, width);
}

void cWindowDefaults::flowchangewidths(QWidget* f, Grid& lst, int col, double newwidth)
{
    const int count = lst.topRowCount();
    for (int i = 0; i < count; ++i) {
        const int row = lst.topRow(i);
        if (!lst.hasChildLevel(row))
            continue;
        // A level with fewer columns has no such column to widen.
        GridLevel& level = lst.childLevel(row);
        if (col >= 0 && col < level.columnCount())
            level.column(col).setWidth(newwidth);
    }
}

// The sort is held twice: in `defaults`, which can be saved, and in the level, which does the
// sorting. Both number their keys alike, so p serves as the slot in either.
void cWindowDefaults::clicksort(QWidget* form, Grid& grid, GridLevel& level, int column,
                                cformdefault& defaults, bool add)
{
    // These two columns sort by another column's key, and the replacement is what gets stored,
    // searched for and given the picture.
    QString key = level.column(column).key();
    if (key == QLatin1String("Grd"))
        key = QStringLiteral("Level");
    else if (key == QLatin1String("result"))
        key = QStringLiteral("resultsort");

    const int n = defaults.numsort;
    const int scroll = grid.scrollPositionB();
    grid.setRedraw(false);
    int p = -1;
    int o = -1;

    if (add) {
        for (int i = 0; i < n; ++i) {
            QString name;
            int order = 0;
            defaults.getsort(i, name, order);
            if (name == key) {
                p = i;
                // The direction comes from the level as it stands, not from the stored order, and
                // is then flipped.
                o = level.sortOrder(i);
            }
        }
        if (p >= 0) {
            o = o == 0 ? 1 : 0;
            defaults.setsort(p, key, o);
        } else {
            o = 0;
            p = defaults.addsort(key, o);
        }
    } else {
        level.setSorting(GridLevel::SortingOff);
        for (int i = 0; i < n; ++i) {
            QString name;
            int order = 0;
            defaults.getsort(i, name, order);
            // An empty name takes the picture off a key of the old sort.
            sortIcon(level, name, QString());
            if (name == key) {
                p = i;
                o = order;
            }
        }
        defaults.clearsort();
        // The level keeps no key of the old sort beyond the ones set below.
        level.clearSortKeys();
        const WindowKindBase* kind = WindowKinds::byName(defaults.window);
        const bool month = kind && kind->traits().sortsEndOfListLast;
        // Such a window sorts by endoflisttag before anything else, so the clicked key lands in
        // slot 1 instead of 0.
        if (month) {
            defaults.addsort(QStringLiteral("endoflisttag"), 0);
            level.setSortOrder(0, GridLevel::Ascending);
            level.setSortKey(0, QStringLiteral("endoflisttag"));
        }
        // The fixed key counts in n, so a single chosen key means n is 1, or 2 with endoflisttag.
        // Clicking that key at order 0 turns it to 1, descending. Clicking one of two chosen keys
        // keeps its order and drops the other, and a new key starts at 0.
        const bool onlyKey = n < (month ? 3 : 2);
        if (p >= 0 && onlyKey)
            o = o == 0 ? 1 : 0;
        else if (p < 0)
            o = 0;
        p = defaults.addsort(key, o);
    }

    level.setSortKey(p, key);
    level.setSortOrder(p, o == 1 ? GridLevel::Descending : GridLevel::Ascending);
    sortIcon(level, key, sortIconOf(o));

    // The names break ties after the chosen keys and are not put in `defaults`. With one key they
    // take slots 1 and 2; an added key then overwrites slot 1 and they move to 2 and 3.
    const int m = defaults.numsort;
    level.setSortOrder(m, GridLevel::Ascending);
    level.setSortKey(m, QStringLiteral("firstname"));
    level.setSortOrder(m + 1, GridLevel::Ascending);
    level.setSortKey(m + 1, QStringLiteral("lastname"));

    level.setSorting(GridLevel::SortingOn);
    grid.setScrollPositionB(scroll);
    grid.setRedraw(true);
}

void cWindowDefaults::columnresized(QWidget* form, cformdefault& defaults, Grid& grid,
                                    const GridLevel& level, int column, int widthPixels)
{
    const qint32 width = twipsOf(widthPixels);
    if (level.number() >= 1) {
        // Child columns share the width list with the top level, shifted by 10: child column 2 is
        // slot 12, top column 2 is slot 2.
        colwidth(form, defaults, column + 10, width);
        flowchangewidths(form, grid, column, width);
    } else {
        colwidth(form, defaults, column, width);
    }
    grid.setProperty(kResizeClickPending, true);
}

bool cWindowDefaults::headerclicked(QWidget* form, cformdefault& defaults, Grid& grid,
                                    GridLevel& level, int column, GridHeaderClick kind)
{
    // Tested before the level and the kind of click, so the click ending a child-level resize uses
    // up the mark too.
    if (grid.property(kResizeClickPending).toBool()) {
        grid.setProperty(kResizeClickPending, false);
        return false;
    }
    if (level.number() >= 1 || (kind != GridHeaderClick::Plain && kind != GridHeaderClick::Adding))
        return false;
    clicksort(form, grid, level, column, defaults, kind == GridHeaderClick::Adding);
    return true;
}

namespace ListCode {

cWindowDefaults& gWinDefaults()
{
    return Session::current().part<cWindowDefaults>();
}

} // namespace ListCode
