// The member browser: the members of one art and location, one row per member, with a search
// across every location, a toggle for inactive members, recommended promotions on demand and a
// status bar with the member count and the money owing. Several may be open at once, each with
// its own art and location; each keeps its rows current through the member-change broadcast.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/cLimitWindowSize.h"
#include "members/ui/MemberListFill.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>
#include <QWidget>
#include <memory>

class Grid;
class GridView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QMenuBar;
class QStatusBar;
class QToolBar;
class cDrag;
class cToolTip;
class cformdefault;

class frmStudents : public QWidget,
                    public MemberListWindow,
                    public LocationComboList,
                    public RepopulatingList,
                    public MemberListener,
                    public ArtListener,
                    public ArtDetailListener,
                    public RatingListener,
                    public ReportParameterSource,
                    public ExpandingList
{
    Q_OBJECT
    Q_INTERFACES(RestorableList RestorableMemberList LocationFilter PresetList MainList
                     LocationComboList RepopulatingList MemberListener ArtListener ArtDetailListener
                         RatingListener ReportParameterSource ExpandingList)

public:
    explicit frmStudents(QWidget* parent = nullptr);
    ~frmStudents() override;

    // Caption: the search while searching, else the location.
    void retitle();
    // Chooses the first location, which fills the list; nothing when there is none.
    void pickFirstDojang();
    void setart(const QString& artKey) override;
    void setdojang(const QString& locationKey) override;
    QString selectedart() const override;
    QString selecteddojang() const override; // "" when none is chosen
    cformdefault* defaults() const override { return m_defaults.get(); }
    GridView* listView() const override { return m_list; }
    QComboBox* locationCombo() const override { return m_cmbdojang; }
    bool showsInactive() const override;
    void setShowsInactive(bool shown) override;

    // The whole list again, keeping expanded rows, the selection and the scroll position.
    void repopulate() override;
    // The rows of the members of the broadcast being sent: rewritten, added, or gone.
    void updateMembers() override;
    // Inactive members hidden exactly when "Show Inactive Students" is off.
    void ShowHide() override;
    void refresh_sb();
    // Stores the window's size in its layout record while it is shown and not minimised.
    void Form_Resize();

    // Set to "-" by every refill; the row filler clears it.
    QString lastparent;

    bool searchMode() const { return m_searchMode; }
    const ListCode::MemberListTotals& totals() const { return m_totals; }

    GridView* tlstMonth() const { return m_list; }
    Grid& grid() const;
    QComboBox* cmbArt() const { return m_cmbArt; }
    QComboBox* cmbdojang() const { return m_cmbdojang; }
    QLineEdit* txtSearch() const { return m_txtSearch; }
    QToolBar* ctb() const { return m_ctb; }
    // The toolbar's toggles and button, by key.
    QAction* button(const QString& key) const;
    QLabel* sbPanel(int panel) const; // panels 1 and 2

    // The toolbar's buttons: "inactive", "collapse", "find", "recommend".
    void ctb_ButtonClick(QAction* button);

    // Lists the member's orders under the row, as expanding it does, and expands it.
    void expandchild(int row) override;

    // The arts changed: the art combo is filled again and the list with it.
    void updateart() override;
    void updateart(const QString& artKey, const QString& artName) override;
    // The member's row, if listed, shows the rating in its colour.
    void update_my_rating(const QString& memberKey, const QString& ratingText,
                          qint32 colour) override;
    // "Student": the selected members; "Art" and "Venue": the chosen art and location.
    QString makesqlparam(const QString& name, const QString& field) const override;

    PopupMenu& menubar() { return m_menubar; }
    PopupMenu& pop() { return m_pop; }
    cDrag& drag() const { return *m_drag; }
    // "newstudfam" for exactly one selected row, "editstud" for any.
    void enablestudentitems(PopupMenu& menu);

    // The grid's events, named as the window handles them.
    void tlstMonth_MouseDown(int button, int shift, double x, double y);
    void tlstMonth_DblClick(int row);
    // A member row's first expansion lists the orders that still owe money under it.
    void tlstMonth_Expand(int row);
    void tlstMonth_OLEDragDrop(const QMimeData* data, Qt::DropAction effect, int button, int shift,
                               double x, double y);
    void tlstMonth_CellEdited(int row, int column);
    void tlstMonth_KeyDown(int keyCode, int shift);
    void tlstMonth_KeyUp(int keyCode, int shift);
    void tlstMonth_HoverMove(int button, int shift, double x, double y);
    // A click on a status bar panel: the menu bar as a popup menu.
    void sb_PanelClick();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void buildbars();
    void wireList();
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

    void cmbArt_Click();
    void cmbdojang_Click();
    void txtSearch_Change();

    // The trimmed search text in lower case.
    QString searchText() const;
    bool searchActive() const;
    ListCode::MemberListFill fillOptions(bool updateMode) const;
    // The whole list, or in update mode the rows of the broadcast's members.
    void fillList(bool updateMode);
    // Columns without a stored width fit their header and values; a window opening without a
    // stored size grows to show them.
    void fitToContents();
    void promotionPass();
    void applyfilter();
    void markmatches();
    void showcounts();

    std::shared_ptr<cformdefault> m_defaults;
    cLimitWindowSize m_limit;
    ExpandedList m_expanded;
    PopupMenu m_menubar;
    PopupMenu m_pop;
    cDrag* m_drag = nullptr;
    cToolTip* m_tip = nullptr;

    QWidget* m_cbar;
    QMenuBar* m_ctbmenu;
    QToolBar* m_ctb;
    QComboBox* m_cmbArt;
    QComboBox* m_cmbdojang;
    QLineEdit* m_txtSearch;
    QAction* m_inactive = nullptr;
    QAction* m_collapse = nullptr;
    QAction* m_find = nullptr;
    QAction* m_recommend = nullptr;
    GridView* m_list;
    QStatusBar* m_sb;
    QLabel* m_sbCount;
    QLabel* m_sbOwing;

    bool m_loading = true;
    bool m_searchMode = false;
    bool m_fitWindow = false; // opened without a stored size: the first fill sizes the window
    ListCode::MemberListTotals m_totals;
};
