// The schedule window: one Sunday-to-Saturday week of the class times of the shown locations and
// instructors, with the week's grading events and the holidays around it. The list at its side
// says what is shown; the calendar above it chooses the week. Its commands open the editors of
// the items, remove them, end a class time after a lesson and print the week; a lesson dragged
// out books it elsewhere, and reports run from it take the chosen lesson as their parameters.
#pragma once

#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ListWindows.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/MainListFrame.h"
#include "platform/popupmenu/PopupMenu.h"
#include "schedule/SchedItem.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <functional>

class DateCalendar;
class GridView;
class QComboBox;
class QDrag;
class WeekTimetable;
class cToolTip;

class frmSched : public MainListFrame,
                 public ScheduleWindow,
                 public ClassSource,
                 public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(ScheduleWindow ClassSource ReportParameterSource)

public:
    explicit frmSched(QWidget* parent = nullptr);

    // type "student" for an instructor, "dojang" for a location; a row already listed changes
    // nothing.
    void add_display(const QString& key, const QString& caption, const QString& type) override;
    void reloadsched(bool scroll) override;
    // After grading events changed.
    void refill_events();
    void refill_instructors();
    void refill_dojangs();

    // The week holding the day; the caption names the day.
    void chooseWeek(const QDate& day);

    // The timetable's items, from 1; each timetable item's data is its index here.
    int itemCount() const { return int(m_items.size()); }
    const SchedItem& item(int index) const;
    // A new item at the end; its index.
    int appendItem(const SchedItem& item);

    // The chosen lesson's class time and date; false when no item is chosen.
    bool extractClassDetails(QString& classTimeKey, QDate& day) const override;
    QString makesqlparam(const QString& name, const QString& field) const override;
    // Chooses the item of that class time; nothing when it is not shown.
    void selectclass(const QString& classTimeKey);

    // --- Saved views. ----------------------------------------------------------------------
    // The display list as a view's text: "s" and an instructor's key or "d" and a location's,
    // joined by "|".
    QString displaySpec() const;
    // Stores the display list as the user's view: a new view under the name, or over the view
    // of the key when it exists and the user agrees. False only when the user refuses to
    // overwrite, so that another name can be given.
    bool saveview(QString& key, QString& name, bool& exists);
    // The user's saved views under the Views menu, read again.
    void reloadviewmenu();

    // Fill an item's editor and show it over srcform; a record the editor cannot take is refused
    // with a message, and the editor is not shown.
    void new_time(QWidget* dlg, int index, QWidget* srcform);
    void edit_time(QWidget* dlg, int index, QWidget* srcform);

    // The day under the last right click, on the timetable or the calendar.
    QDate contextDate() const { return m_contextDate; }
    PopupMenu& pop() { return m_pop; }

    // How the week goes to paper once its title and range are set; by default the print
    // dialog, then the timetable prints itself.
    using Printer = std::function<void(WeekTimetable&)>;
    static void setPrinter(Printer printer);
    // How a lesson's drag runs once its source is set; by default a drag that blocks until the
    // drop.
    using DragRunner = std::function<void(QDrag&)>;
    static void setDragRunner(DragRunner runner);

    WeekTimetable* ctMD() const { return m_ctMD; }
    DateCalendar* ctd() const { return m_ctd; }
    GridView* tlstdisplay() const { return list(); }
    QComboBox* cmbInstructor() const { return m_cmbInstructor; }
    QComboBox* dojangCombo() const { return m_cmbdojang; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void listDoubleClicked(int row) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;

private:
    void Form_Load();
    void setupMenus();
    void doSchedMenu(const QString& key);
    void enableSchedMenu(PopupMenu& menu);
    void doViewMenu(const QString& key);
    // "&Save..." needs a display list, "&Rename/Delete Views..." a saved view.
    void enableViewMenu();
    // Replaces the display list by the view of the menu key ("view." and the view's key) and
    // rebuilds the timetable once.
    void applyView(const QString& menuKey);
    // The chosen timetable item's record index; 0 for none.
    int chosenRecord() const;
    int newItem();
    void addItem(const QString& key);
    void editItem(int number);
    // The loaded holiday editor, else a new one.
    QWidget* holidayEditor();
    void deleteItem(const SchedItem& record);
    void setLastClass(const SchedItem& record, const QDate& lesson);
    // Runs the write, then shows what is stored, whether it was written or refused.
    void showStoredAfter(const std::function<void()>& write);
    void printSchedule();
    void openEditor(QWidget* dlg, int index, QWidget* srcform, bool itsnew);
    void fillClassEditor(QWidget* dlg, int index, QWidget* srcform);
    void removeSelectedDisplay();
    void ctMD_DblClick();
    void ctMD_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                        double y);
    void ctMD_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                        double y);
    void ctMD_DragOut(int number);
    void ctd_ContextMenu(const QPoint& point);
    void showHover(int number);
    void layOut();
    bool isDisplayed(const QString& key, const QString& type) const;
    void addFromCombo(QComboBox* combo, const QString& type);
    // Step of the rebuild after the class lessons; they may lower the earliest minute.
    void reloadevents(int& earliest);
    void reloadholidays();
    // The picture of the art's icon on the timetable; 0 when the art has none.
    int artIconIndex(const QString& artKey);

    WeekTimetable* m_ctMD;
    DateCalendar* m_ctd;
    QComboBox* m_cmbInstructor;
    QComboBox* m_cmbdojang;
    QList<SchedItem> m_items; // index 0 is item 1
    QHash<QString, int> m_artPictures;
    PopupMenu m_pop;
    QDate m_contextDate;
    cToolTip* m_balloon = nullptr;
    bool m_browsing = false; // a key or the wheel moves a combo's choice
};
