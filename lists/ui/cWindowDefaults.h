// The login's cache of window layouts for the current user: loaded from windowdefaults when a
// window of a kind first asks, kept up to date by the windows' resize and column handlers, and
// written back when the program closes. Also the header-click sorting every list window shares.
#pragma once

#include "lists/cformdefault.h"
#include "platform/grid/ui/GridHeaderClick.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class Grid;
class GridLevel;
class QWidget;

class cWindowDefaults
{
public:
    // A new copy of the form's layout (loaded first when needed). A stored size is applied to
    // the form, maximised when it was; without one the copy takes the form's own size.
    std::shared_ptr<cformdefault> getdefaults(QWidget* form);
    // Whether the form's kind has a size in the layouts (read or kept this login); without one
    // a window opens at a size of its own choosing.
    bool hasStoredSize(const QWidget* form) const;
    // The cached record of the same window becomes this very record.
    void setdefaults(const std::shared_ptr<cformdefault>& defaults);
    // Writes every cached record to windowdefaults in one transaction. Nothing is read or
    // written without a current user.
    void savedefaults();
    // The form's size and maximised state go to the cached record (not the window's copy).
    void resize_event(QWidget* form);
    // A column width (twips) into the window's copy and the cached record.
    void colwidth(QWidget* f, cformdefault& defaults, int col, qint32 width);
    // Every top row whose children have a level of their own gives its column col that width.
    void flowchangewidths(QWidget* f, Grid& lst, int col, double newwidth);
    // A header click on column `column` of the top level: re-sorts the grid by it and keeps
    // the keys in the window's copy. A plain click makes it the only key (reversed when it
    // already was); an add click appends it ascending or reverses it where it stands.
    void clicksort(QWidget* form, Grid& grid, GridLevel& level, int column, cformdefault& defaults,
                   bool add);
    // For a window without a layout record: no stored widths.
    QList<qint32> getcolwidths(QWidget* form) const { return {}; }

    // The list windows' grid handlers, in one place. A column resize stores the width in slot
    // c (top level) or c + 10 (child levels, which also flow to every row's level) and marks
    // the header click that ends the resize to be ignored. A header click on the top level of
    // A plain or an adding left click sorts; other kinds and child levels are ignored. Returns
    // whether it sorted.
    void columnresized(QWidget* form, cformdefault& defaults, Grid& grid, const GridLevel& level,
                       int column, int widthPixels);
    bool headerclicked(QWidget* form, cformdefault& defaults, Grid& grid, GridLevel& level,
                       int column, GridHeaderClick kind);

    int count() const { return int(m_cache.size()); }
    // The cached record of a form name; nullptr when none.
    cformdefault* cached(const QString& formName) const { return findform(formName); }

    // The form name layouts are kept under: the window's class, without its namespace.
    static QString formName(const QWidget* form);

private:
    cformdefault* findform(const QString& name) const;
    cformdefault* loadform(const QString& name);

    std::vector<std::shared_ptr<cformdefault>> m_cache; // in the order the forms first asked
};

namespace ListCode {

// The login's layout cache, made on first use; closedb forgets it.
cWindowDefaults& gWinDefaults();

} // namespace ListCode
