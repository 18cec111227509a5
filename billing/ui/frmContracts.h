// The contracts window: the members of one location and art with their contract situation, and
// under each member, loaded on its first expansion, the member's requirements with the
// contracts signed for them. Several may be open at once, each with its own art, location and
// layout copy; every reload, art change and member-change broadcast rebuilds the whole list.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/grid/ui/GridHeaderClick.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>
#include <QWidget>
#include <memory>

class Grid;
class GridLevel;
class GridView;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QMimeData;
class QStatusBar;
class QToolBar;
class cToolTip;
class cformdefault;
namespace Db {
class Recordset;
}

class frmContracts : public QWidget,
                     public ContractsWindow,
                     public LocationComboList,
                     public RepopulatingList,
                     public MemberListener,
                     public ArtListener,
                     public ArtDetailListener,
                     public ExpandingList,
                     public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(
        LocationFilter PresetList MainList LocationComboList RepopulatingList MemberListener
            ArtListener ArtDetailListener ExpandingList ReportParameterSource)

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
    cformdefault* defaults() const { return m_defaults.get(); }

    // The whole list again for the chosen location and art, re-expanding the members that
    // were expanded and keeping the current row.
    void repopulate() override;
    void updateMembers() override;
    void updateart() override;
    void updateart(const QString& artKey, const QString& artName) override;
    void expandchild(int row) override;
    QString makesqlparam(const QString& kind, const QString& field) const override;
    void Form_Resize();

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
    GridView* tlstContracts() const { return m_list; }
    GridView* listView() const override { return m_list; }
    QComboBox* locationCombo() const override { return m_cmbdojang; }
    Grid& grid() const;
    QComboBox* cmbArt() const { return m_cmbArt; }
    QComboBox* cmbdojang() const { return m_cmbdojang; }
    QToolBar* ctb() const { return m_ctb; }
    QLabel* sbPanel(int panel) const; // panels 1 and 2

    // The list's events, public for the tests that drive them.
    void tlstContracts_DblClick(int row);
    void tlstContracts_CellEdited(int row, int column);
    void tlstContracts_Expand(int row);
    // The rows of the drag in progress dropped at x, y (twips).
    void tlstContracts_Drop(const QMimeData* data, Qt::DropAction effect, int button, int shift,
                            double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void setupbars();
    void connectList();
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);
    void enablestudentitems(PopupMenu& menu);
    void ctb_ButtonClick(QAction* button);
    void cmbArt_Click();
    void combo_Click();
    void showstatus();
    void tlstContracts_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                 double x, double y);
    void tlstContracts_ColumnResized(GridLevel* level, int column, int widthPixels);
    void tlstContracts_HeaderClick(GridLevel* level, int column, GridHeaderClick kind);

    std::shared_ptr<cformdefault> m_defaults;
    cLimitWindowSize m_limit;
    ExpandedList m_expanded;
    PopupMenu m_menubar;
    PopupMenu m_pop;
    cDrag m_drag;
    cToolTip* m_tips = nullptr;

    QWidget* m_cbar;
    QMenuBar* m_ctbmenu;
    QToolBar* m_ctb;
    QComboBox* m_cmbArt;
    QComboBox* m_cmbdojang;
    QAction* m_collapse = nullptr;
    GridView* m_list;
    QStatusBar* m_sb;
    QLabel* m_sbStudents;
    QLabel* m_sbOwing;

    bool m_loading = true;
    bool m_filled = false; // filled at least once
    qint32 m_membercount = 0;
};
