// The stock library: every item folder with the stock item families, single items and fees
// filed in it, as a tree; a family's sizes are read when it is opened. One shared window; other
// windows that store items ask it to rebuild when it is open, and a closed library is not
// loaded for that. Closing it never ends the program.
#pragma once

#include "core/ui/MenuTargets.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/StockLibraryWindows.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/Stock.h"

#include <QString>

class frmStockLibrary : public MainListFrame,
                        public CategoryTree,
                        public ItemTreeListener,
                        public ReportParameterSource,
                        public StockLibraryWindow
{
    Q_OBJECT
    Q_INTERFACES(CategoryTree ItemTreeListener ReportParameterSource StockLibraryWindow)

public:
    enum Column
    {
        kName = 1,
        kSize = 2,
        kPrice = 3,
        kQty = 4,
        kOrders = 5, // the last column
        kColumns = 6
    };
    // Where the window keeps its position in its layout record (twips).
    static constexpr int kLeftSlot = 15;
    static constexpr int kTopSlot = 16;

    explicit frmStockLibrary(QWidget* parent = nullptr);

    // The library lists every item whoever supplies it: an order's supplier changes nothing.
    void topSupplier(const QString& supplierKey) override;
    int newfolder(int id, const QString& name) override;
    // The tree again from the database, with the folders and families that were open opened
    // again, the same rows selected and the list where it was.
    void updatehierarchy() override;
    // Deletes the selected rows after asking: folders outright, items and families (a size
    // stands for its family) stamped deleted, all in one transaction.
    void delete_selected() override;
    // Records a counted stock level: a closed adjustment order with one received line of the
    // difference and its value in the ledger, in one transaction. False when it was not stored
    // (the user was told).
    bool adjuststocklevel(const QString& itemKey, qint32 quantity);
    // Adjust Stock Level, Edit Item and Delete need exactly one row that they apply to.
    static void enableitemcommands(PopupMenu& menu, const Grid& grid);
    // Open fee editors list the folders again.
    static void refillcategoriesall();
    // The members waiting for the item, once each, into the context menu.
    void pop_outstanding(const QString& itemKey);
    // Opens the transaction window of the member of the chosen entry.
    void show_outstanding(int index);
    PopupMenu& pop() { return m_pop; }
    // A report run from here is not narrowed by what is selected.
    QString makesqlparam(const QString& kind, const QString& field) const override;

    GridView* tlstIcons() const { return list(); }
    // The one-family cache the size rows are read through.
    const Stock::SizeCache& sizeCache() const { return m_sizes; }

protected:
    void listExpanded(int row) override;
    void listCellEdited(int row, int column) override;
    void listDoubleClicked(int row) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void closed() override;

private:
    void Form_Load();
    void restorePosition();
    void defineColumns();
    void fitNameColumn();
    void wireMouse();
    void renameFolder(int row);
    void quantityEdited(int row);
    int folderOf(int row) const;
    // Moves the selected items and families (a size stands for its family) into a folder.
    void moveSelectedTo(int folderRow);
    // Adds a family's size rows when it has not got them yet.
    void fillFamily(int row);
    // The rows' own keys for keeping them open and selected across a rebuild.
    static QString treeKey(const Grid& grid, int row);

    PopupMenu m_pop;
    ExpandedList m_expanded;
    Stock::SizeCache m_sizes;
};
