// The grading events window: the events of one year on the left with the buttons that step
// through them across years, add, edit and cancel them, the venues whose entrants show, and on
// the right the members entered in the chosen event.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "grading/EventEntries.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Db {
class Recordset;
}

class Grid;
class GridView;
class QDate;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;

class frmEvent : public MainListFrame,
                 public EventWindow,
                 public EventList,
                 public SlicedReload,
                 public EventListener,
                 public MemberListener,
                 public ArtListener,
                 public ExpandingList,
                 public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(
        LocationFilter PresetList DeferredList ReusableWindow MainList EventList SlicedReload
            EventListener MemberListener ArtListener ExpandingList ReportParameterSource)

public:
    explicit frmEvent(QWidget* parent = nullptr);
    ~frmEvent() override;

    // --- What the openers, menus and broadcasts ask. ------------------------------------------
    void reloadevent() override;
    // The day's reload in two slices: the event read, then shown as reloadevent() shows it; the
    // rows of before stay shown between. A refill meanwhile ends it; members' rows read again
    // meanwhile have the event read again.
    void startReload() override;
    bool reloadSlice() override;
    void reload_for(const QString& eventKey) override;
    void setdojang(const QString& locationKey) override;
    void setart(const QString& artKey) override;
    void inited() override;
    void setyear(int year) override;
    void setevent(const QString& eventKey) override;
    void highlightstudent(const QString& memberKey) override;
    QString reuseKey() const override { return currentevent(); }
    GridView* listView() const override { return list(); }
    QString currentevent() const { return m_currentevent; }
    void refillVenues();
    // Members changed elsewhere: the rows of the broadcast's members are read again (added,
    // replaced or dropped).
    void updateMembers() override;
    // Arts changed elsewhere: the art list and the grid are read again.
    void updateart() override;
    // Loads a member row's grading fees and opens it.
    void expandchild(int row) override;
    // Rebuilds the member grid from the event's requirements and entrant records.
    void event_repopulate(Db::Recordset& requirements, Db::Recordset& details,
                          const QString& artKey, const QString& filter);

    // --- The venue filter of the member rows. -------------------------------------------------
    // "ALL" while Show All is ticked, else "|" and each selected venue's key and "|".
    QString venuefilter() const;
    // Hides the member row unless the filter takes its venue (Null only under "ALL").
    void filtermemberrow(int row, const QVariant& venue, const QString& filter);
    void applyvenuefilter();

    // --- Results and requirement ticks. --------------------------------------------------------
    // resultsort := the belt's level; -1 for no belt or a key no belt has.
    void setresultsort(int row, const QString& belt);
    // The belt `step` places along the art's ladder; the key itself at either end, or when it
    // is no belt of the ladder.
    QString nextbelt(const QString& belt, int step) const;
    // Each selected entrant's result one belt up (+1) or down (-1) from its result, or from the
    // grade held when it has none; an entrant with neither is left alone.
    void stepresults(int step);
    // Shows and stores one entrant's value of a requirement: 0 clear, 1 ticked, 2 hidden.
    void setsubmission(int row, int column, int value);
    // The member menu's commands for the selection: a family member for one row, editing and
    // cancelling a promotion for any.
    void enablestudentitems(PopupMenu& menu);
    // Answers a report parameter from the chosen event, art and entrants.
    QString makesqlparam(const QString& kind, const QString& field) const override;

    // --- The event list. --------------------------------------------------------------------
    // Rows dropped from another list on the member grid at dropRow (-1 for none): members are
    // entered or given the chosen venue, else the entrants dropped on are charged.
    void tlstEvent_DragDrop(GridView* source, int dropRow);
    // Delete or Backspace on the member grid: the selected entries are removed after a question.
    void removeEntries();
    void stepevent(bool forward);
    void settitle();
    void reloadyears();
    void cmdCancel_Click();

    GridView* tlstevents() const { return m_tlstevents; }
    GridView* tlstvenues() const { return m_tlstvenues; }
    QComboBox* cmbyear() const { return m_cmbyear; }
    QComboBox* artCombo() const { return m_cmbArt; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void listExpanded(int row) override;
    void listCellEdited(int row, int column) override;
    void listDoubleClicked(int row) override;
    void listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                       double y) override;
    void listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind) override;
    void storeColumnWidth(GridLevel& level, int column, int widthPixels) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void closed() override;

private:
    void buildControls();
    void Form_Load();
    void yearChanged();
    // The side with the list of events widens to show them whole, the window with it where the
    // screen has room, the side up to two fifths of the window, until the user moves the
    // divider.
    void fitEventsSide();
    void eventSelected();
    void enableSteps();
    void venuesChanged();
    void setYearText(const QString& year);
    void openEditor(bool newEvent);
    // What reloadevent() shows: the chosen event's requirements and entrant records.
    struct EventRead
    {
        QString artKey;
        std::unique_ptr<Db::Recordset> requirements;
        std::unique_ptr<Db::Recordset> details;
    };
    EventRead readEvent() const;
    void showEventRead(EventRead& read);
    // The entrant records of the event, of the given members only when there are any.
    std::unique_ptr<Db::Recordset> entrantRecords(const QString& eventKey, const QString& artKey,
                                                  const QStringList& memberKeys) const;
    // Adds a row per entrant of the records, the ticks filled in.
    void fillentrants(Db::Recordset& details, const QString& filter);
    void showentrantcount();
    // A requirement cell showing its value: 0 clear, 1 ticked, 2 hidden (the blank face).
    void showtick(int row, int column, const QVariant& value);
    // The menu that sets a requirement for the chosen entrants, when the point is on one of the
    // requirement ticks; false elsewhere.
    bool showTickMenu(double x, double y);
    void enterMembers(Grid& source, const QString& eventKey, const QDate& eventDay);
    // False when a bill could not be saved (the fault has been shown).
    bool chargeEntries(Grid& source, int dropRow, bool families, const QDate& eventDay);
    // The entrant row's entry as the grid shows it, named by its entrant.
    Grading::Entry entryAt(int row) const;
    // Runs the write; when it is refused, the grid is read again to show what is stored.
    void writeShowingStored(const std::function<void()>& write);
    // Reads the grid again; when that fails too, it is emptied and the status says so.
    void reloadShowingStored();

    QString m_currentevent;
    ExpandedList m_expanded;
    // The day's reload under way, and the event its first slice read.
    bool m_reloading = false;
    std::optional<EventRead> m_reloadRead;
    bool m_loading = false;
    // Set by a requirement column's resize, so the header click that ends it sorts nothing.
    bool m_requirementResized = false;
    PopupMenu m_pop;

    QComboBox* m_cmbArt;
    QLabel* Label1;
    QComboBox* m_cmbyear;
    QPushButton* cmdprev;
    QPushButton* cmdnext;
    QPushButton* cmdAdd;
    QPushButton* cmdedit;
    QPushButton* cmdCancel;
    QSplitter* split;
    QSplitter* m_body = nullptr;
    bool m_bodyMoved = false;
    GridView* m_tlstevents;
    QWidget* pvenues;
    QCheckBox* chkShowAll;
    GridView* m_tlstvenues;
};
