// The member browser: the members of one art and location, one row per member, with a search
// across every location, a toggle for inactive members, recommended promotions on demand and a
// status bar with the member count and the money owing. Several may be open at once, each with
// its own art and location; each keeps its rows current through the member-change broadcast.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "members/ui/MemberListFill.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class GridView;
class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class cformdefault;
namespace Db {
class Recordset;
} // namespace Db

class frmStudents : public MainListFrame,
                    public MemberListWindow,
                    public LocationComboList,
                    public RepopulatingList,
                    public SlicedReload,
                    public SlicedFill,
                    public MemberListener,
                    public ArtListener,
                    public ArtDetailListener,
                    public RatingListener,
                    public GradeListener,
                    public ReportParameterSource,
                    public ExpandingList
{
    Q_OBJECT
    Q_INTERFACES(
        RestorableList RestorableMemberList LocationFilter PresetList MainList LocationComboList
            RepopulatingList SlicedReload SlicedFill MemberListener ArtListener ArtDetailListener
                RatingListener GradeListener ReportParameterSource ExpandingList)

public:
    explicit frmStudents(QWidget* parent = nullptr);

    // Caption: the search while searching, else the location.
    void retitle();
    // Chooses the first location, which fills the list; nothing when there is none.
    void pickFirstDojang();
    // The first slice of a fill started in slices read now, a window that opened without a size
    // of its own sized on those rows, and the rest left to the slices; nothing when no fill was
    // started.
    void readFirstRows();
    void setart(const QString& artKey) override;
    void setdojang(const QString& locationKey) override;
    QString selectedart() const override;
    QString selecteddojang() const override; // "" when none is chosen
    cformdefault* defaults() const override { return MainListFrame::defaults(); }
    GridView* listView() const override { return list(); }
    QComboBox* locationCombo() const override { return cmbdojang(); }
    bool showsInactive() const override;
    void setShowsInactive(bool shown) override;

    // The whole list again, keeping expanded rows, the selection and the scroll position.
    void repopulate() override;
    // The rows of the members of the broadcast being sent: rewritten, added, or gone.
    void updateMembers() override;
    // The day's reload: the listed members read again kReloadSlice at a time in key order, their
    // rows rewritten in place, then the rows of members no longer listed read once more and
    // gone. Totals, selection, expanded rows and scrolling stay right after every slice, and a
    // slice costs its members, not the list. With inactive members hidden, only the active ones
    // are read (and the rows shown as active); the hidden rows are read again when they are
    // shown.
    void startReload() override;
    bool reloadSlice() override;
    static constexpr int kReloadSlice = 250;
    // A whole fill on empties the list and reads it a slice at a time, every member (the inactive
    // too, hidden or not), and fits the columns when the last slice is in.
    void setFillsInSlices(bool on) override;
    // Members a slice reads: kReloadSlice but in a test.
    void setSliceSize(int members) { m_sliceSize = members; }
    // Every refill in one piece, however long the list: what a benchmark times against the
    // list's query.
    void setFillsWhole(bool whole) { m_fillsWhole = whole; }
    // Inactive members hidden exactly when "Show Inactive Students" is off.
    void ShowHide() override;
    void refresh_sb();

    // Set to "-" by every refill; the row filler clears it.
    QString lastparent;

    bool searchMode() const { return m_searchMode; }
    const ListCode::MemberListTotals& totals() const { return m_totals; }

    GridView* tlstMonth() const { return list(); }
    // The toolbar's toggles and button, by key.
    QAction* button(const QString& key) const;
    QLabel* sbPanel(int number) const { return panel(number); } // panels 1 and 2

    // The toolbar's buttons: "inactive", "collapse", "find", "recommend".
    void ctb_ButtonClick(QAction* button);

    // Lists the member's orders under the row, as expanding it does, and expands it.
    void expandchild(int row) override;

    // The arts changed: the art combo is filled again and the list with it.
    void updateart() override;
    void updateart(const QString& artKey, const QString& artName) override;
    // The member's row, if listed with a grade in that art, shows the rating in its colour: the
    // rule the list's fill keeps, so a rating shows the same before and after a refill.
    void update_my_rating(const QString& memberKey, const QString& artKey,
                          const QString& ratingText, qint32 colour) override;
    // The rows of the members whose belts changed, read again.
    void updategrades(const QStringList& memberKeys) override;
    // "Student": the selected members; "Art" and "Venue": the chosen art and location.
    QString makesqlparam(const QString& name, const QString& field) const override;

    PopupMenu& pop() { return m_pop; }
    // "newstudfam" for exactly one selected row, "editstud" for any.
    void enablestudentitems(PopupMenu& menu);

protected:
    void changeEvent(QEvent* event) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDoubleClicked(int row) override;
    // A member row's first expansion lists the orders that still owe money under it.
    void listExpanded(int row) override;
    void listCellEdited(int row, int column) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void toolClicked(QAction* tool) override;

private:
    void Form_Load();
    void Form_Activate();
    void buildbars();

    void cmbArt_Click();
    void cmbdojang_Click();
    void txtSearch_Change();

    // The trimmed search text in lower case.
    QString searchText() const;
    bool searchActive() const;
    ListCode::MemberListFill fillOptions(bool updateMode) const;
    // The whole list, or in update mode the rows of the broadcast's members.
    void fillList(bool updateMode);
    // The rows of the members read: the whole list, or in update mode their rows rewritten (and
    // those of the named members not read gone; without names, the broadcast's).
    void fillFrom(Db::Recordset& members, bool updateMode, const QStringList* named = nullptr);
    // Columns without a stored width fit their header and values; a window opening without a
    // stored size grows to show them.
    void fitToContents();
    // The same for a sliced fill's end: by the widths the layout held when the fill began, and
    // the window keeps its size (it was sized since).
    void fitFilledColumns();
    // The fitted columns by the widths `layout` holds.
    void fitColumns(const cformdefault* layout);
    // Every row's promotion picture, or only those of the members named.
    void promotionPass(const QStringList* members = nullptr);
    // The member rows' map by case-folded key: the reload's while it runs, else the window's,
    // made by one walk of the list when first needed after a whole fill.
    QHash<QString, int>* rowMap();
    const QHash<QString, int>* rowMapIfMade() const;
    // The top rows of the members named, found in the map; none before it is made.
    QList<int> rowsOf(const QStringList& members) const;
    // Inactive rows being shown: the whole list read again when a reload passed them over.
    bool readPassedOverRows();
    // The list emptied, and a reload started that finds no rows and adds each.
    void startSlicedFill();
    // What a whole fill lists: its location (none while searching), art and search.
    struct FilledAs
    {
        QString location;
        QString art;
        bool search = false;
        bool operator==(const FilledAs&) const = default;
    };
    FilledAs listFilledNow() const;
    // Whether the location (everybody for none) has more members than a slice reads.
    bool longerThanASlice(const QString& location) const;
    // A refill a slice at a time by the slice runner: into an empty list its first rows now; a
    // list with rows is emptied now and gets its first rows at the next turn.
    void fillInSlices();
    void applyfilter();
    void markmatches();
    void showcounts();

    ExpandedList m_expanded;
    PopupMenu m_pop;
    QAction* m_inactive = nullptr;
    QAction* m_collapse = nullptr;
    QAction* m_find = nullptr;
    QAction* m_recommend = nullptr;

    bool m_loading = true;
    bool m_searchMode = false;
    bool m_fitWindow = false; // opened without a stored size: the first fill sizes the window
    ListCode::MemberListTotals m_totals;

    struct Reload
    {
        QString location{};   // as the list was filled: empty for everybody
        QString after{};      // the last key read
        QSet<QString> seen{}; // case-folded keys read
        QStringList unseen{}; // rows of members not read, to read once more
        bool keysRead = false;
        bool activeOnly = false;      // inactive members hidden: passed over
        QHash<QString, int> rowIds{}; // the member rows by case-folded key, kept by every fill
        bool mapped = false;
    };
    std::optional<FilledAs> m_filledAs; // what the last fill of the whole list read
    bool m_inactiveStale = false;       // hidden inactive rows a reload passed over
    std::optional<Reload> m_reload;     // while the day's reload goes on
    // The member rows by case-folded key (row ids) outside a reload, kept by every fill of some
    // rows; none after a whole fill until a fill of some rows needs it.
    std::optional<QHash<QString, int>> m_rowIds;
    int m_sliceSize = kReloadSlice;
    bool m_fillsInSlices = false;
    bool m_fillsWhole = false;
    // A sliced fill's columns are fitted once its last slice is in, by this copy of the layout.
    std::shared_ptr<cformdefault> m_fitLayout;
    // While a sliced fill adds rows, the view takes them in only each time the list has doubled
    // (and at the end): each time costs the whole list, not the slice's rows.
    void drawAddedRows(bool filling);
    int m_rowsDrawn = 0;
    bool m_drawingHeld = false;
};
