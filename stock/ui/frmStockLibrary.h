// The stock library: every item folder with the stock item families, single items and fees
// filed in it, as a tree; a family's sizes are read when it is opened. One shared window; other
// windows that store items ask it to rebuild when it is open, and a closed library is not
// loaded for that. Closing it never ends the program.
#pragma once

#include "core/ui/MenuTargets.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/Stock.h"

#include <QString>

class frmStockLibrary : public MainListFrame,
                        public CategoryTree,
                        public ItemTreeListener,
                        public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(CategoryTree ItemTreeListener ReportParameterSource)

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

    // The purchase-order window names its supplier; the library shows every item whatever it is.
    void topSupplier(const QString& supplierKey);
    int newfolder(int id, const QString& name) override;
    // The tree again from the database, with the folders and families that were open opened
    // again, the same rows selected and the list where it was.
    void updatehierarchy() override;
    void delete_selected() override;
    // A report run from here is not narrowed by what is selected.
    QString makesqlparam(const QString& kind, const QString& field) const override;

    GridView* tlstIcons() const { return list(); }
    // The one-family cache the size rows are read through.
    const Stock::SizeCache& sizeCache() const { return m_sizes; }

protected:
    void listExpanded(int row) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void closed() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void restorePosition();
    void defineColumns();
    void fitNameColumn();
    // Adds a family's size rows when it has not got them yet.
    void fillFamily(int row);
    // The rows' own keys for keeping them open and selected across a rebuild.
    static QString treeKey(const Grid& grid, int row);

    PopupMenu m_pop;
    ExpandedList m_expanded;
    Stock::SizeCache m_sizes;
};
