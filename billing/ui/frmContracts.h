// The contracts window: the members of one location and art with their contract situation, and
// under each member, loaded on its first expansion, the member's requirements with the
// contracts signed for them. Several may be open at once, each with its own art, location and
// layout copy; every reload, art change and member-change broadcast rebuilds the whole list.
// The day's reload does it in two slices: the list read, then shown.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>
#include <memory>

class Grid;
class GridLevel;
class GridView;
class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class cformdefault;
namespace Db {
class Recordset;
}

class frmContracts : public MainListFrame,
                     public ContractsWindow,
                     public LocationComboList,
                     public RepopulatingList,
                     public SlicedReload,
                     public MemberListener,
                     public GradeListener,
                     public ArtListener,
                     public ArtDetailListener,
                     public ExpandingList,
                     public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(LocationFilter PresetList MainList LocationComboList RepopulatingList SlicedReload
                     MemberListener GradeListener ArtListener ArtDetailListener ExpandingList
                         ReportParameterSource)

public:
    // The member level's columns; column 0 holds the member's name.
    enum MemberColumn
    {
        kMemberNumber = 1,
        kGrade = 2,
        kFirstName = 3,
        kLastName = 4,
        kActiveContracts = 5,
        kInactiveContracts = 6,
        kActive = 7,
        kMemberColumns = 8
    };
    // The columns of the requirement and contract levels.
    enum ContractColumn
    {
        kDescription = 1,
        kCoverFrom = 2,
        kCoverTo = 3,
        kPrice = 4,
        kPaid = 5,
        kOwing = 6,
        kContractColumns = 7
    };
    // Filter value of the row of a member who is not active.
    static constexpr int kInactiveFlag = 1;

    explicit frmContracts(QWidget* parent = nullptr);
    ~frmContracts() override;

    // Caption: the location followed by "-Contracts".
    void retitle();
    void setart(const QString& artKey) override;
    void setdojang(const QString& locationKey) override;
    QString selectedart() const;    // "" when none is chosen
    QString selecteddojang() const; // "" when none is chosen

    // The whole list again for the chosen location and art, re-expanding the members that
    // were expanded and keeping the current row.
    void repopulate() override;
    // The first slice reads the list, the second shows it as repopulate() does; the rows of
    // before stay shown between the two. A choice of art or location meanwhile refills.
    void startReload() override;
    bool reloadSlice() override;
    void updateMembers() override;
    // Belts changed: the list is read again, as for changed members.
    void updategrades(const QStringList&) override { repopulate(); }
    void updateart() override;
    void updateart(const QString& artKey, const QString& artName) override;
    void expandchild(int row) override;
    QString makesqlparam(const QString& kind, const QString& field) const override;

    // The member level's columns, from the layout's stored widths and sort keys.
    static void contracts_init(Grid& grid, cformdefault& layout);
    // One member row per run of view rows of one member; counts the active members into
    // memberCount (from 0).
    static void contracts_repopulate(Grid& grid, Db::Recordset& view, qint32& memberCount,
                                     const QString& artKey);
    // The columns of a requirement or contract level; stored widths sit at column + 10.
    static void contractlist_init(GridLevel& level, const cformdefault* layout);
    // The requirement and contract rows under a member row.
    static void contractlist_repopulate(Grid& grid, int memberRow, const QString& memberKey);
    // One requirement row and its contract rows from the history rows of one requirement,
    // starting at the current row; leaves the recordset on the next requirement or at its end.
    static void contractlist_fillnode(Grid& grid, int requirementRow, Db::Recordset& history);
    // Gives the contract levels under every requirement the width of the requirement level's
    // column above them.
    static void contractlist_syncwidth(Grid& grid, int column);

    qint32 membercount() const { return m_membercount; }
    GridView* tlstContracts() const { return list(); }
    GridView* listView() const override { return list(); }
    QComboBox* locationCombo() const override { return cmbdojang(); }
    QLabel* sbPanel(int number) const { return panel(number); } // panels 1 and 2

    // The list's events, public for the tests that drive them.
    void tlstContracts_DblClick(int row);
    void tlstContracts_CellEdited(int row, int column);
    void tlstContracts_Expand(int row);
    // The rows of the drag in progress dropped at x, y (twips).
    void tlstContracts_Drop(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers, double x, double y);

protected:
    void showEvent(QShowEvent* event) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDoubleClicked(int row) override;
    void listExpanded(int row) override;
    void listCellEdited(int row, int column) override;
    void listColumnResized(GridLevel* level, int column) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void toolClicked(QAction* tool) override;

private:
    void Form_Load();
    void setupbars();
    void enablestudentitems(PopupMenu& menu);
    void cmbArt_Click();
    void combo_Click();
    void showstatus();
    // The member rows of the chosen location and art, as the list shows them.
    std::unique_ptr<Db::Recordset> readList() const;
    void showList(Db::Recordset& view);

    ExpandedList m_expanded;
    PopupMenu m_pop;
    QAction* m_collapse = nullptr;

    bool m_loading = true;
    bool m_filled = false; // filled at least once
    qint32 m_membercount = 0;
    // The day's reload under way (a refill meanwhile ends it), and the list its first slice read.
    bool m_reloading = false;
    std::unique_ptr<Db::Recordset> m_reloadRead;
};
