// The schedule window: one Sunday-to-Saturday week of the class times of the shown locations and
// instructors, with the week's grading events and the holidays around it. The list at its side
// says what is shown; the calendar above it chooses the week.
#pragma once

#include "core/ui/ListWindows.h"
#include "lists/ui/MainListFrame.h"
#include "schedule/SchedItem.h"

#include <QDate>
#include <QHash>
#include <QList>

class ClassTimeFields;
class DateCalendar;
class GridView;
class QComboBox;
class WeekTimetable;

class frmSched : public MainListFrame, public ScheduleWindow
{
    Q_OBJECT
    Q_INTERFACES(ScheduleWindow)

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

    // Saves the editor's class time as the item `index`: false, and nothing written, when its
    // location, class or room is not one of its list's entries, or its repeat rule is refused.
    // A failing statement writes nothing and reaches the caller.
    bool changescheditem(int index, ClassTimeFields& dlg);

    // The timetable's items, from 1; each timetable item's data is its index here.
    int itemCount() const { return int(m_items.size()); }
    const SchedItem& item(int index) const;
    // A new item at the end; its index.
    int appendItem(const SchedItem& item);

    WeekTimetable* ctMD() const { return m_ctMD; }
    DateCalendar* ctd() const { return m_ctd; }
    GridView* tlstdisplay() const { return list(); }
    QComboBox* cmbInstructor() const { return m_cmbInstructor; }
    QComboBox* dojangCombo() const { return m_cmbdojang; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void layOut();
    bool isDisplayed(const QString& key, const QString& type) const;
    void addFromCombo(QComboBox* combo, const QString& type);
    // Step of the rebuild after the class lessons; they may lower the earliest minute.
    void reloadevents(int& earliest);
    void reloadholidays();
    bool readClassEditor(ClassTimeFields& dlg, SchedItem& item) const;
    // The picture of the art's icon on the timetable; 0 when the art has none.
    int artIconIndex(const QString& artKey);

    WeekTimetable* m_ctMD;
    DateCalendar* m_ctd;
    QComboBox* m_cmbInstructor;
    QComboBox* m_cmbdojang;
    QList<SchedItem> m_items; // index 0 is item 1
    QHash<QString, int> m_artPictures;
    bool m_browsing = false; // a key or the wheel moves a combo's choice
};
