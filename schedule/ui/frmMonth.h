// The month attendance window: for one location, art and class, the members as rows and every
// lesson of the class in one month as columns. Any number may be open, each with its own
// filters; each is kept in the saved window list.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/db/Currency.h"
#include "schedule/ui/MonthLessonColumns.h"
#include "schedule/ui/MonthMarks.h"
#include "schedule/ui/MonthPicker.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QTimer;
class MonthPointer;
class cToolTip;

class frmMonth : public MainListFrame,
                 public MonthLessonColumns,
                 public MonthWindow,
                 public LocationComboList,
                 public MonthList,
                 public SlicedReload,
                 public SlicedFill,
                 public ArtListener,
                 public ClassRunning,
                 public MemberListener,
                 public GradeListener,
                 public ReportParameterSource,
                 public ExpandingList
{
    Q_OBJECT
    Q_INTERFACES(RestorableList RestorableMonth AttendanceTimes LocationFilter PresetList MainList
                     LocationComboList MonthList SlicedReload SlicedFill ArtListener ClassRunning
                         MemberListener GradeListener ReportParameterSource AttendanceMatrixSource
                             ExpandingList)

public:
    explicit frmMonth(QWidget* parent = nullptr);

    // --- What the openers, the saved window list and the broadcasts ask. ------------------------
    void setart(const QString& artKey) override { chooseArt(artKey); }
    void setdojang(const QString& locationKey) override { chooseLocation(locationKey); }
    // Chooses the class, then handles the month picker as after a change of its date.
    void setclass(const QString& classKey) override;
    QString selectedart() const override { return artKey(); }
    QString selecteddojang() const override { return locationKey(); }
    QString selectedclass() const override;
    cformdefault* defaults() const override { return MainListFrame::defaults(); }
    GridView* listView() const override { return list(); }
    QComboBox* locationCombo() const override { return cmbdojang(); }
    QDate month() const override { return m_picker->date(); }
    // Moving the picker acts as the user's change of its date.
    void setmonth(const QDate& day) override;
    void showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                   const QString& classKey) override;
    // Refills the classes of the location and art and chooses the class shown last, else the
    // one the refill kept, else the first.
    void newtimes() override;
    // Loads the month again when the class, month or art differ from those last loaded.
    void timeclick() override;
    // The members of the loaded month with their ticks, money and counts, filled again.
    void reloadstudents() override;
    // The day's run: the loaded month's rows read again a slice of members at a time, each
    // member's row rewritten whole in place; a load or reload meanwhile ends it.
    void startReload() override;
    bool reloadSlice() override;
    // A load on empties the grid to the month's columns and reads its rows a slice at a time,
    // fitting the columns when the last slice is in.
    void setFillsInSlices(bool on) override;
    static constexpr int kReloadSlice = 250;
    // Members a slice reads: kReloadSlice but in a test.
    void setSliceSize(int members) { m_sliceSize = members; }
    // Every read of the month in one piece, however long the list: what a benchmark times.
    void setFillsWhole(bool whole) { m_fillsWhole = whole; }
    // The arts changed: the art combo is filled again and the month with it.
    void updateart() override;
    // The rows of the members of the broadcast being sent: rewritten, added, or gone when they
    // left the art and location; the month's counts and payments follow.
    void updateMembers() override;
    // The rows of the members whose belts changed, read again.
    void updategrades(const QStringList& memberKeys) override;
    // The condition for a report parameter from the window's selection: "Student", "Venue",
    // "Art", "Class", "Classtime", "Selected_Year", "Selected_Month", "Selected_Day"; "(True)"
    // for any other.
    QString makesqlparam(const QString& name, const QString& field) const override;
    // Writes the printed attendance sheet's table anew: every lesson of the grid's first member
    // row, the attended lessons of the others, and every lesson, unattended, for the active
    // graded members of the location who are not on it yet.
    void rebuildAttendMatrix() override;
    // A member row's orders and payments of the month under it, expanded.
    void expandchild(int row) override;

    // --- The window's own commands. --------------------------------------------------------------
    // Moves the picker to the day the title starts with and chooses the column.
    void selectclass(int column, const QString& title);
    // The lesson columns of the picker's month built again.
    void reinitstudents(int hasRows);
    // Panel 2: how many members are ticked in the column (0: the chosen lesson column).
    void updatelessoncount(int column = 0, int adjustment = 0);
    // Cancels the class time's lesson on the day with its reason: its attendances go in the
    // same transaction with their unpaid charges, and the column greys.
    void cancelclass(int column, const QString& classTimeKey, const QString& reason,
                     const QDate& day);
    // Runs the cancelled lesson again: the cancellation goes and the month is filled again.
    void uncancelclass(int column, const QString& cancellationKey) override;
    // Greys the column so that none of its cells takes a tick, or (enabled) fills the month
    // again.
    void classenable(int column, bool enabled);
    // Records the member at the column's lesson, with its charges and ratings. With verify the
    // text is looked up (a member key, a membership number or a code) and becomes the stored
    // member key; several or no matching members are said. False when nothing was recorded.
    bool add_attendance(QString& text, int column, bool verify)
    {
        return m_marks.add(text, column, verify);
    }
    // Takes the selected rows off the grid (nothing is deleted) while a lesson is chosen.
    void removeselected();

    // The characters typed or scanned since the last Enter.
    const QString& keybuffer() const { return m_marks.keybuffer(); }
    cToolTip& hoverNote() const;
    Db::Currency paymentsTotal() const { return m_total; }
    static int clampDay(int month, int day, int year)
    {
        return MonthPicker::clampDay(month, day, year);
    }
    // The toolbar's buttons: "prevmonth", "nextmonth", "inactive", "collapse".
    QAction* button(const QString& key) const { return tool(key); }
    // Rows without a tick are hidden while "Show Inactive Students" is pressed.
    QAction* inactiveButton() const { return m_picker->inactive(); }
    GridView* tlstMonth() const { return list(); }
    QComboBox* cmbclasses() const { return m_picker->classes(); }
    QDateEdit* vmonth() const { return m_picker->picker(); }
    QTimer* tmrUpdateMonth() const { return m_picker->timer(); }

    // Members with at least one lesson attended this month, set by the row fill.
    int studentcount = 0;

protected:
    // A member's lesson cell was ticked or unticked.
    void listCellEdited(int row, int column) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDoubleClicked(int row) override;
    void listExpanded(int row) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind) override;
    void storeColumnWidth(GridLevel& level, int column, int widthPixels) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void toolClicked(QAction* tool) override;

private:
    void Form_Load();
    void cmbdojang_Click();
    void cmbArt_Change();
    void cmbclasses_Click();
    // The classes of the location and art that run in the picker's month, into the combo; the
    // class shown before stays chosen when it is still there.
    void refillclasses();
    void retitle();
    // The picker's date changed, or its calendar closed up after a change.
    void vmonth_Change();
    // Loads the month, then chooses the first lesson column on the day.
    void gotodate(const QDate& day);
    void loadClassTimes();
    // Panels 1 and 3, with what could not be read said after them.
    void showMonthCounts();
    // The rows of these members read again, with the month's counts and payments; false when
    // some could not be read.
    bool refreshMembers(const QStringList& keys);
    // The reload's map of the member rows made, when it is not yet; false when it was.
    bool mapReloadRows();
    // What the month was loaded for: the month, class, art and location.
    QString loadedFor() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    MonthPicker* m_picker = nullptr;
    MonthPointer* m_pointer = nullptr;
    MonthMarks m_marks{*this};
    ExpandedList m_expanded;
    Db::Currency m_total;
    bool m_loading = true;
    // What the last load could not read, for the status bar; empty when it read everything.
    QString m_gaps;

    // What the window was loaded for last.
    QString m_storedClass;
    QString m_storedArt;
    QString m_storedMonth;
    QString m_builtMonth; // the month the grid's columns show

    // The day's run's reload in slices, while it goes.
    struct Reload
    {
        QString loadedFor;
        QVariant after;      // the last of the location's holders of the art read
        bool held = false;   // every holder read
        QSet<QString> read;  // the keys read so far, case-folded
        QDate attendedFrom;  // the first day whose lessons' members are still to list
        QStringList rest;    // the others still to read, once listed
        bool listed = false; // the others listed
        bool complete = true;
        // The member rows by case-folded key (row ids), made in the reload's first slice and kept
        // up to date by every refresh until it ends.
        QHash<QString, int> rowIds;
        bool mapped = false;
    };
    std::optional<Reload> m_reload;
    // The member rows by case-folded key (row ids) outside a reload, kept by every refresh; none
    // after a whole fill until a refresh needs it.
    std::optional<QHash<QString, int>> m_rowIds;
    qsizetype m_sliceSize = kReloadSlice;
    bool m_fillsInSlices = false;
    bool m_fillsWhole = false;
    // A sliced fill's columns are fitted once its last slice is in, by this copy of the layout.
    std::shared_ptr<cformdefault> m_fitLayout;
    // The month's columns, no rows, and a reload started that adds each member's.
    void startSlicedFill();
    // What the list was last filled for whole or started filling in slices for.
    QString m_filledFor;
    // Whether the location has more holders of the art than a slice reads.
    bool longerThanASlice() const;
    // A fill a slice at a time: the same list read again in place, another one from its first
    // rows; the slice runner reads the rest.
    void fillInSlices();
    void fitMemberColumns(const cformdefault* layout);
};
