// The tree-list grid every list of the program is driven through: rows and child rows at any
// depth, levels with their own columns, cells with values, styles and check values, values
// under keys no column shows, row ids, filter values, sorting, the current row and the
// selection. The widget (GridView) draws it through GridItemModel; this class holds the truth
// and never includes a widget.
#pragma once

#include "platform/grid/GridCell.h"
#include "platform/grid/GridError.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridRowIds.h"
#include "platform/grid/GridStyle.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct GridSortKey;

class GridItemModel;
struct GridNode;

class Grid : public QObject
{
    Q_OBJECT

public:
    explicit Grid(QObject* parent = nullptr);
    ~Grid() override;

    // --- Rows. A list row index counts every row, child rows included, in tree order
    // (a row, then its children, then the next row), 0 first. -------------------------------
    int rowCount() const;
    int addRow(const QString& text); // a new top row; returns its list row
    int addChildRow(int parentRow, const QString& text);
    int lastAddedRow() const; // -1 when none
    void removeRow(int row);  // with its children
    void clear();
    int rowDepth(int row) const;             // 0 for a top row
    int parentRow(int row) const;            // -1 for a top row
    void moveRow(int row, int newParentRow); // -1 makes it a top row
    int childCount(int row) const;
    int childRow(int row, int index) const;
    int topRowCount() const;
    int topRow(int index) const;
    int rowId(int row) const;  // stays with the row through sorting
    int rowOfId(int id) const; // -1 when no row has the id

    // --- Texts and values. A value lives under a key, shown in a column or not. -------------
    QString rowText(int row) const; // the text of column 0, given when the row was added
    void setRowText(int row, const QString& text);
    QVariant value(int row, const QString& key) const; // invalid if none
    void setValue(int row, const QString& key, const QVariant& value);
    QString text(int row, const QString& key) const; // the value as text, "" when none
    bool hasValue(int row, const QString& key) const;
    void clearValue(int row, const QString& key);
    GridCell cell(int row, int column);         // a missing column raises GridError
    GridCell cell(int row, const QString& key); // any key
    GridCell headerCell(int column);            // of the header's level
    // A key found once, for a fill that writes it on every row: each read or write then goes
    // straight to the row's cell. The key keeps its slot for the grid's life.
    struct KeySlot
    {
        int slot = -1;
    };
    KeySlot keySlot(const QString& key);
    QVariant value(int row, KeySlot key) const;
    void setValue(int row, KeySlot key, const QVariant& value);
    QString text(int row, KeySlot key) const;
    bool hasValue(int row, KeySlot key) const;
    void clearValue(int row, KeySlot key);
    GridCell cell(int row, KeySlot key);

    // --- Marks of a row. ---------------------------------------------------------------------
    int filterValue(int row) const;
    void setFilterValue(int row, int value);
    bool isFilterHidden(int filterValue) const;
    // Top rows of that filter value hide; child rows show and hide with their parent.
    void setFilterHidden(int filterValue, bool hidden);
    bool isRowShown(int row) const; // neither it nor a parent is hidden
    // Whether a row shows an expand button for children it has not loaded yet; the widget's
    // expand signal is the time to load them.
    enum ChildState
    {
        NoChildrenToLoad,
        ChildrenToLoad
    };
    ChildState childState(int row) const;
    void setChildState(int row, ChildState state);
    bool hasChildrenToShow(int row) const; // children, loaded or not
    bool hasChildLevel(int row) const;     // its children have a level of their own
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void collapseAll();           // every row at every depth
    GridStyle& rowStyle(int row); // the look of the whole row

    // --- Current row and selection. The selected rows come in list order. -------------------
    int currentRow() const;      // -1 when none
    void setCurrentRow(int row); // -1 clears
    int selectedCount() const;
    int selectedRow(int index) const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    void clearSelection();
    // Selects every shown top row and makes the first top row current (shown or not), with
    // drawing off for the walk so that a long list is drawn once.
    void selectAllShownTopRows();

    // --- Drawing. ------------------------------------------------------------------------------
    bool redraw() const { return m_redraw; }
    // Off: nothing is drawn and the widget keeps what it showed until redraw is on again;
    // pending sorting runs when it is turned on.
    void setRedraw(bool redraw);
    void refresh(); // draws now
    // Removed rows the widget let go of, still to be freed a part at each turn of the event loop.
    bool freesLater() const { return !m_freeing.empty(); }
    int scrollPositionA() const { return m_scrollA; } // vertical, in rows
    void setScrollPositionA(int position);
    int scrollPositionB() const { return m_scrollB; } // horizontal, in pixels
    void setScrollPositionB(int position);

    // --- Levels. -------------------------------------------------------------------------------
    GridLevel& allLevels() { return *m_allLevels; }
    const GridLevel& allLevels() const { return *m_allLevels; }
    GridLevel& topLevel();
    GridLevel& childLevel(int row);
    GridLevel& levelOfRow(int row);       // the level the row belongs to (its parent's child level)
    GridLevel& columnLevelOfRow(int row); // the level whose columns the row shows
    GridLevel& headerLevel();             // the level whose columns the header shows
    bool sortingKeptOnTopLevel() const;
    void sortNow(); // applies every level's sorting now
    // The level's sorting turned on again after a refill that wrote only the rows with these ids
    // (and what is under them) while it was off: those rows go to their places and the others
    // stay where the last sort left them, as a whole sort would have it, at the cost of the rows
    // written. A sort already due sorts everything.
    void resumeSorting(GridLevel& level, const std::vector<int>& changedIds);

    // --- Look. ---------------------------------------------------------------------------------
    GridStyle& defaultStyle(); // the grid's own: back colour and accent (selection) colour
    const GridStyle& defaultStyle() const { return m_defaultStyle; }
    GridStyle& headerDefaultStyle(); // header cells without colours of their own
    const GridStyle& headerDefaultStyle() const { return m_headerDefaultStyle; }
    QColor backColour() const;
    void setBackColour(const QColor& colour);
    QColor accentColour() const;
    void setAccentColour(const QColor& colour);
    // Whether the row under a drag that the grid would take is highlighted.
    enum DropHighlight
    {
        NoDropHighlight,
        HighlightDropRow
    };
    DropHighlight dropHighlight() const { return m_dropHighlight; }
    void setDropHighlight(DropHighlight mode) { m_dropHighlight = mode; }

    // The cell as it is to be shown: its style resolved and its text formatted.
    struct CellView
    {
        GridLook look;
        QString text;
        QIcon picture;
        Qt::CheckState check = Qt::Unchecked;
        bool selected = false;
        bool header = false;
    };
    CellView cellView(int row, int column) const;
    CellView headerView(int column) const; // of the header's level
    CellView headerViewOf(const GridLevel& level, int column) const;

    // A text the grid's owner keeps with the list, as it pleases; rows, clearing and sorting
    // leave it alone.
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    GridItemModel* itemModel() const { return m_model; }

signals:
    // An editor in the widget changed a cell (a check box click, a list choice, typed text).
    void cellEdited(int row, int column);

    // For the widget: what changed since it last drew.
    void viewRebuilt();    // rows changed: the item model was reset
    void columnsChanged(); // widths, visibility or captions
    void repaintNeeded();
    void redrawChanged(bool redraw);
    void currentRowChanged(int row);
    void scrollPositionsChanged();

public:
    // --- Internal: for GridLevel, GridCell, GridItemModel and the widget. --------------------
    GridNode* nodeAt(int row) const;           // raises GridError for a missing row
    int rowOfNode(const GridNode* node) const; // -1 for a removed node
    GridNode* nodeOfId(int id) const { return m_byId.find(id); } // null when gone
    GridNode* childAt(const GridNode* parent, int index) const;  // null outside the children
    GridNode* root() const { return m_root.get(); }
    int slotOf(const QString& key) const; // -1 when no row ever had the key
    int slotFor(const QString& key);      // makes a slot
    QString keyOfSlot(int slot) const;
    const GridLevel& columnLevelOf(const GridNode* node) const;
    GridLevel& columnLevelOf(const GridNode* node);
    GridLevel* levelHolding(const GridNode* node) const; // parent's child level, may be null
    void setCheckOf(GridNode* node, int slot, Qt::CheckState check);
    void setValueOf(GridNode* node, int slot, const QVariant& value);
    CellView cellViewOf(const GridNode* node, int column) const;
    // The look alone, without formatting the text; slot receives the cell's key slot.
    GridLook lookOf(const GridNode* node, int column, int* slot = nullptr) const;
    QString displayTextOf(const GridNode* node, int slot, const GridLook& look) const;
    // How the cell is edited, as its look would have it, without resolving the rest of it.
    struct CellEdit
    {
        GridEditSettings::Kind kind = GridEditSettings::Text;
        GridEditSettings::Start start = GridEditSettings::Never;
    };
    CellEdit editOf(const GridNode* node, int column) const;
    void editorWrote(GridNode* node, int column, const QVariant& value, bool isCheck);
    void expandedByView(GridNode* node, bool expanded);
    void currentSetByView(GridNode* node);
    void selectionSetByView(const std::vector<GridNode*>& select, bool clearOthers);
    void scrolledByView(int a, int b);
    void structureChanged();  // rows came, went, moved or changed their shown state
    void touchStyles();       // a style may have changed: draw again
    void touchColumns();      // column widths, visibility or captions changed
    void touchSorting();      // sort settings changed while sorting is on
    void sortingSwitchedOn(); // a level's sorting was set on: sort now
    void flushView();         // brings the widget's rows up to date (runs queued)
    // While the widget is inside one of its own steps (committing an edit, expanding a row),
    // the rows it shows must not be rebuilt under it; a flush then waits for the next turn.
    void holdFlush(bool hold);
    int viewColumnCount() const;

private:
    friend class GridLevel;

    // Keys compare without regard to case ("Level" finds the cells keyed "level").
    struct CiKey
    {
        QString text;
        bool operator==(const CiKey& other) const
        {
            return text.compare(other.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const CiKey& key, size_t seed)
        {
            size_t h = seed;
            for (QChar c : key.text) {
                // Folding an ASCII letter is lowering it; the table is asked for the rest.
                const char16_t u = c.unicode();
                h = h * 31 + (u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u)
                                       : c.toCaseFolded().unicode());
            }
            return h;
        }
    };

    GridNode* insertNode(GridNode* parent, const QString& text);
    void rowsMoved(); // row indexes after some point changed
    void postFlush();
    void applySorting();
    void sortDueForAll();
    void sortDueFor(const GridNode* node);
    void placeRows(const std::vector<int>& changedIds);
    // The level whose sort keys order the parent's children, when its sorting is on.
    const GridLevel* sortingOf(const GridNode* parent) const;
    std::vector<GridSortKey> sortKeysOf(const GridLevel& owner) const;
    bool sortUnder(GridNode* top); // sorts the rows under top, at every depth
    std::unique_ptr<GridNode> detach(GridNode* node);
    void discard(std::unique_ptr<GridNode> node);
    void forgetNode(GridNode* node);
    void rebuildViewSnapshot();
    // Rows freed a turn, at most.
    static constexpr std::size_t kFreedAtOnce = 4000;
    bool shownByFilter(const GridNode* node) const;
    int textSlotOf(const GridNode* node);

    std::unique_ptr<GridNode> m_root;
    std::unique_ptr<GridLevel> m_allLevels;
    GridItemModel* m_model = nullptr;

    QHash<CiKey, int> m_slots;
    QStringList m_slotKeys;

    // The row last found by index, so that reading rows in order needs no search.
    mutable GridNode* m_hintNode = nullptr;
    mutable int m_hintRow = -1;
    // The child last found by its place under its parent, for walks through the children.
    mutable const GridNode* m_childHintParent = nullptr;
    mutable GridNode* m_childHintNode = nullptr;
    mutable int m_childHintIndex = -1;
    GridRowIds m_byId;
    GridNode* m_lastAdded = nullptr;
    GridNode* m_current = nullptr;
    int m_selectedCount = 0;
    mutable std::vector<int> m_selectedCache; // the selected rows' list indexes
    mutable bool m_selectedCacheValid = false;
    QSet<int> m_hiddenFilterValues;

    // Removed rows the widget showed stay alive until it has let go of them.
    std::vector<std::unique_ptr<GridNode>> m_graveyard;
    // Removed rows the widget has let go of, freed a part at each turn of the event loop: a
    // long list emptied cost a turn of 100 ms at 20,000 rows when freed at once.
    std::vector<std::unique_ptr<GridNode>> m_freeing;
    bool m_freeingPosted = false;
    void freeSome();
    void freeAtNextTurn();

    bool m_redraw = true;
    int m_flushHold = 0;
    bool m_flushPosted = false;
    bool m_structureDirty = true;
    bool m_columnsDirty = false;
    bool m_repaintDirty = false;
    bool m_sortPending = false;
    // A sort due because values of some rows changed under a sorted level while the rest stayed
    // in order: only those rows are put in their places. m_sortWhole: the whole list is due.
    bool m_sortWhole = false;
    std::vector<int> m_sortChangedIds;
    int m_scrollA = 0;
    int m_scrollB = 0;
    DropHighlight m_dropHighlight = NoDropHighlight;
    GridStyle m_defaultStyle;
    GridStyle m_headerDefaultStyle;
    QString m_tag;
};
