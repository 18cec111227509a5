// What the schedule window asks of the editors of its timetable items: the class-time editor,
// which it fills from an item and reads back when the class time is saved, and the holiday
// editor. The editors offer these; the window finds them by their kinds.
#pragma once

#include "core/ui/RecordWindows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariantList>

class QComboBox;
class QWidget;

class ClassTimeFields
{
public:
    virtual ~ClassTimeFields() = default;

    // A combo's choice: its text, its item's key, and whether the text is one of its items.
    struct Choice
    {
        QString text;
        QString key;
        bool inList = false;
    };
    virtual Choice location() const = 0;    // cmbloc
    virtual Choice className() const = 0;   // cmbname
    virtual Choice room() const = 0;        // cmbroom
    virtual QString artKey() const = 0;     // cmbArt
    virtual QString weekdayKey() const = 0; // cmbday: "0" Sunday .. "6" Saturday
    virtual QString feeKey() const = 0;     // cmbcost; "" for none
    // Stored colour values (0x00BBGGRR).
    virtual qint32 classColour() const = 0;
    virtual qint32 roomColour() const = 0;
    virtual bool observesHolidays() const = 0;
    virtual QTime startTime() const = 0;
    virtual qint64 durationSeconds() const = 0; // cdur
    virtual QString pointsText() const = 0;
    virtual QDate firstDate() const = 0;
    virtual bool hasLastDate() const = 0;
    virtual QDate lastDate() const = 0;
    // The repeat rule as stored: false when the editor refuses what is typed, having told the
    // user and put the focus on the box.
    virtual bool getschedule(int& recurtype, int& recurfreq) = 0;

    // The key of the class time once it is stored (the editor's `k`).
    virtual void setClassTimeKey(const QString& key) = 0;
};

// An editor of one timetable item; reuseKey() is the key of the record it edits ("" while new).
class ScheduleItemEditor : public ReusableWindow
{
public:
    virtual bool itsnew() const = 0;
    virtual void setItsNew(bool itsnew) = 0;
    // The window that opened the editor and shows what it saves; the editor saves by its own
    // key, never by a place in that window's lists.
    virtual QWidget* srcform() const = 0;
    virtual void setSrcForm(QWidget* srcform) = 0;
};

// The class-time editor as the schedule window fills it, a control or member at a time.
class ClassTimeEditor : public ScheduleItemEditor, public ClassTimeFields
{
public:
    // The scanner windows and class reports of the class time (its key set first).
    virtual void initScanners() = 0;
    virtual void initReports() = 0;
    virtual void setArtKey(const QString& key) = 0;
    virtual void setLocationKey(const QString& key) = 0;
    // The class by key; the description shows as the combo's text.
    virtual void setClass(const QString& key, const QString& description) = 0;
    virtual void setWeekdayKey(const QString& key) = 0;
    virtual void setIntervalColour(qint32 colour) = 0;
    virtual void setRoomKey(const QString& key) = 0;
    virtual void setObservesHolidays(bool observes) = 0;
    // starttime and cstart.
    virtual void setStartTime(const QTime& start) = 0;
    // cdur and the duration control's total seconds.
    virtual void setDurationSeconds(qint32 seconds) = 0;
    virtual QTime cstart() const = 0;
    virtual qint32 cdur() const = 0;
    virtual void setPointsText(const QString& text) = 0;
    // Draws the lesson on the time bar.
    virtual void changeinterval(const QTime& start, qint32 seconds) = 0;
    virtual void setFirstDate(const QDate& day) = 0;
    // The end box ticked with the day, or cleared with the end date left as it is.
    virtual void setLastDate(bool hasLastDate, const QDate& day) = 0;
    virtual void setRepeat(int recurtype, int recurfreq) = 0;
    virtual void setFeeKey(const QString& key) = 0;
    // Locks what the class time's attendance already fixes.
    virtual void retrievelimits() = 0;
    // Refills one of its location, class, room or fee combos from its list, keeping the choice;
    // the location editor calls it for the combo that asked.
    virtual void reloadcombo(QComboBox* combo) = 0;
    // Filled: `stored` holds the class time's columns as stored when it was read for the editor
    // (empty for a new one); what the editor shows now is what its save compares against.
    virtual void filled(const QVariantList& stored) = 0;
};

class HolidayEditor : public ScheduleItemEditor
{
public:
    // An empty key prepares a new holiday on the day.
    virtual void setholiday(const QString& key, const QDate& day) = 0;
};

Q_DECLARE_INTERFACE(ClassTimeFields, "org.talvora.ClassTimeFields")
Q_DECLARE_INTERFACE(ScheduleItemEditor, "org.talvora.ScheduleItemEditor")
Q_DECLARE_INTERFACE(ClassTimeEditor, "org.talvora.ClassTimeEditor")
Q_DECLARE_INTERFACE(HolidayEditor, "org.talvora.HolidayEditor")
