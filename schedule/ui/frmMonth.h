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
#include "schedule/AttendPrint.h"
#include "schedule/MonthClassTimes.h"
#include "schedule/ui/cCancellation.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QAction;
class QKeyEvent;
class QComboBox;
class QDateEdit;
class QTimer;
class cToolTip;

class frmMonth : public MainListFrame,
                 public MonthWindow,
                 public LocationComboList,
                 public MonthList,
                 public ArtListener,
                 public ClassRunning,
                 public MemberListener,
                 public ReportParameterSource,
                 public ExpandingList
{
    Q_OBJECT
    Q_INTERFACES(RestorableList RestorableMonth AttendanceTimes LocationFilter PresetList MainList
                     LocationComboList MonthList ArtListener ClassRunning MemberListener
                         ReportParameterSource AttendanceMatrixSource ExpandingList)

public:
    explicit frmMonth(QWidget* parent = nullptr);

    // --- What the openers, the saved window list and the broadcasts ask. ------------------------
    void setart(const QString& artKey) override;
    void setdojang(const QString& locationKey) override;
    // Chooses the class, then handles the month picker as after a change of its date.
    void setclass(const QString& classKey) override;
    QString selectedart() const override;
    QString selecteddojang() const override;
    QString selectedclass() const override;
    cformdefault* defaults() const override { return MainListFrame::defaults(); }
    GridView* listView() const override { return list(); }
    QComboBox* locationCombo() const override { return cmbdojang(); }
    QDate month() const override;
    // Moving the picker acts as the user's change of its date.
    void setmonth(const QDate& day) override;
    // Refills the classes of the location and art and chooses the class shown last, else the
    // one the refill kept, else the first.
    void newtimes() override;
    // Loads the month again when the class, month or art differ from those last loaded.
    void timeclick() override;
    // The members of the loaded month with their ticks, money and counts, filled again.
    void reloadstudents() override;
    // The arts changed: the art combo is filled again and the month with it.
    void updateart() override;
    // The rows of the members of the broadcast being sent: rewritten, added, or gone when they
    // left the art and location; the month's counts and payments follow.
    void updateMembers() override;
    // The condition for a report parameter from the window's selection: "Student", "Venue",
    // "Art", "Class", "Classtime", "Selected_Year", "Selected_Month", "Selected_Day"; "(True)"
    // for any other.
    QString makesqlparam(const QString& name, const QString& field) const override;
    // Writes the printed attendance sheet's table anew: every lesson of the grid's first member
    // row, the attended lessons of the others, and every lesson, unattended, for the active
    // graded members of the location who are not on it yet.
    void rebuildAttendMatrix() override;

    // --- The window's own commands. --------------------------------------------------------------
    // The classes of the location and art that run in the picker's month, into the combo; the
    // class shown before stays chosen when it is still there.
    void refillclasses(QComboBox* combo);
    // Called when the art changes and after the art editor saves; nothing to do here.
    void reseticon() {}
    // Moves the picker to the day the title starts with and chooses the column.
    void selectclass(int column, const QString& title);
    void retitle();
    // The lesson columns of the picker's month built again.
    void reinitstudents(int hasRows);
    // Stores a lesson column's header tag at the column's index, growing the list.
    void setdatalist(int index, const QString& text);
    // Panel 2: how many members are ticked in the column (0: the chosen lesson column).
    void updatelessoncount(int column = 0, int adjustment = 0);

    // --- Cancelled lessons. ------------------------------------------------------------------
    // Cancels the lesson of the column, the class time's lesson on the day, with its reason:
    // its attendances go in the same transaction with their unpaid charges, and the column
    // greys.
    void cancelclass(int column, const QString& classTimeKey, const QString& reason,
                     const QDate& day);
    // Runs the cancelled lesson again: the cancellation goes and the month is filled again.
    void uncancelclass(int column, const QString& cancellationKey) override;
    // Greys the column so that none of its cells takes a tick, or (enabled) fills the month
    // again.
    void classenable(int column, bool enabled);

    // --- Marking attendance. --------------------------------------------------------------------
    // Records the member at the column's lesson, with its charges and ratings. With verify the
    // text is looked up (a member key in any case, a live code of [other id] as typed or as its
    // digest, a membership number in any case) and becomes the stored member key; several or no
    // matching members are said and give false. False when nothing was recorded.
    bool add_attendance(QString& text, int column, bool verify);
    // Takes the selected rows off the grid (nothing is deleted) while a lesson is chosen.
    void removeselected();
    // The chosen lesson column named by the grid's tag; -1 for none.
    int selectedLessonColumn() const;
    // The day and class-time key of a lesson column; false for a column that is not there.
    bool lessonColumnInfo(int column, int& day, QString& classTimeKey) const;
    // --- The pointer on the grid. ---------------------------------------------------------------
    // A member row's orders and payments of the month under it, expanded.
    void expandchild(int row) override;
    // The note over cancelled lessons' headers and members' rows.
    cToolTip& hoverNote() const { return *m_tips; }
    // Members dropped from another list are recorded at the chosen lesson, or at the one asked
    // for; stock from the stock library onto a member opens the member's transaction.
    void dropRows(GridView* source, double x, double y);
    // The members dropped on the lesson column, recorded together or not at all.
    void recordDropped(const QStringList& members, int column);

    // The characters typed or scanned since the last Enter.
    const QString& keybuffer() const { return m_keybuffer; }

    // Rows without a tick are hidden while "Show Inactive Students" is pressed.
    QAction* inactiveButton() const { return m_inactive; }
    Db::Currency paymentsTotal() const { return m_total; }
    // --- The class times of the loaded month, by index; out of range reads as empty. ------------
    int numtimes() const { return int(m_classTimes.size()); }
    QString getitemk(int i) const;
    QString getitemtime(int i) const; // start time "HH:mm:ss"
    QString getroomcolor(int i) const;
    QString getclasscolor(int i) const;
    bool testitem(int i, const QDate& day) const;
    // Whether any class time of the month has a lesson on the day.
    bool isclass(const QDate& day) const;

    // The day limited to the length of the month (0: December of the year before, 13: January of
    // the year after).
    static int clampDay(int month, int day, int year);
    // The toolbar's buttons: "prevmonth", "nextmonth", "inactive", "collapse".
    QAction* button(const QString& key) const;
    void ctb_ButtonClick(QAction* button);
    QTime itemStart(int i) const;

    // --- Controls. -------------------------------------------------------------------------------
    GridView* tlstMonth() const { return list(); }
    QComboBox* cmbclasses() const { return m_cmbclasses; }
    QDateEdit* vmonth() const { return m_vmonth; }
    QTimer* tmrUpdateMonth() const { return m_tmrUpdateMonth; }

    // The index of the first lesson column, set by the column build.
    int fixedcols = 0;
    // Members with at least one lesson attended this month, set by the row fill.
    int studentcount = 0;
    // Per lesson column: whether and why the lesson does not run.
    cCancellation cancellations;
    // Per lesson column: its header tag (day, two blanks, class-time key).
    QStringList datalist;

protected:
    // A member's lesson cell was ticked or unticked.
    void listCellEdited(int row, int column) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listDoubleClicked(int row) override;
    void listExpanded(int row) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    // A lesson's header chooses it; a member column's sorts; the click ending a resize does
    // neither.
    void listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind) override;
    // Lesson columns share one width; week separators keep theirs.
    void storeColumnWidth(GridLevel& level, int column, int widthPixels) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void toolClicked(QAction* tool) override;

private:
    void Form_Load();
    // Every character key typed on the window comes here first; true when it was taken.
    bool Form_KeyPress(const QKeyEvent& key);
    void tick(int row, int column);
    void untick(int row, int column);
    void setupToolbars();
    // "newstudfam" for exactly one selected row, "editstud" for any.
    void enablestudentitems(PopupMenu& menu);
    void cmbdojang_Click();
    void cmbArt_Change();
    void cmbclasses_Click();
    void cmbclasses_OpenEmpty();
    // The picker's date changed, or its calendar closed up after a change.
    void vmonth_Change();
    void vmonth_DropDown();
    void vmonth_CloseUp();
    void tmrUpdateMonth_Timer();
    // Loads the month, then chooses the first lesson column on the day.
    void gotodate(const QDate& day);
    void loadClassTimes();
    // Greys the lessons cancelled or on a tag day, which take no ticks.
    void markLessonExceptions();
    void showMonthCounts();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The header tags of the grid's lesson columns, in column order.
    QStringList lessonTags() const;
    // The grid's members at its lessons, for the printed sheet.
    std::vector<Attendance::SheetMark> sheetMarks();

    void wirePointer();
    // A press, move or double click on the grid's header; true when it was taken.
    bool headerEvent(QEvent* event);
    // The lesson column whose header is under the point (twips), or -1.
    int lessonHeaderAt(double x, double y) const;
    // A column of a lesson (not a week separator, not the empty month's column).
    bool isLessonColumn(int column) const;
    QDate lessonDate(int column) const;
    void showClassMenu(int column, const QPoint& at);
    void hover(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void memberHover(Qt::KeyboardModifiers modifiers, double x, double y);
    void headerDoubleClicked(int column);

    QComboBox* m_cmbclasses = nullptr;
    QDateEdit* m_vmonth = nullptr;
    QTimer* m_tmrUpdateMonth = nullptr;
    QAction* m_inactive = nullptr;
    QAction* m_prevmonth = nullptr;
    QAction* m_nextmonth = nullptr;
    QAction* m_collapse = nullptr;
    PopupMenu m_pop;
    PopupMenu m_popclass;
    ExpandedList m_expanded;
    Db::Currency m_total;
    QObject* m_calendarPopup = nullptr;
    bool m_droppedDown = false;
    bool m_loading = true;
    bool m_justResized = false; // the next header click ends a resize
    cToolTip* m_tips = nullptr;

    // What the window was loaded for last.
    QString m_storedClass;
    QString m_storedArt;
    QString m_storedMonth;
    QString m_builtMonth; // the month the grid's columns show
    QString m_keybuffer;

    std::vector<MonthClassTime> m_classTimes;
};
