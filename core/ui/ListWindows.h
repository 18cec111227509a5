// What the menus, the openers, the saved window list and the list code ask of the list windows:
// presets of a new list window, its list, what a saved window list keeps of it, the lazily
// filled child rows and a picture dropped on a member's row.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/ReportParameters.h"

#include <QDate>
#include <QObject>
#include <QString>

class GridView;
class QComboBox;
class cformdefault;

class LocationFilter
{
public:
    virtual ~LocationFilter() = default;
    virtual void setdojang(const QString& locationKey) = 0;
};

// A list window with a location combo, refilled when the locations change.
class LocationComboList
{
public:
    virtual ~LocationComboList() = default;
    virtual QComboBox* locationCombo() const = 0;
};

// A list window opened preset to the caller's art and location.
class PresetList : public LocationFilter
{
public:
    virtual void setart(const QString& artKey) = 0;
};

// A main list window's list, which the framework repaints and marks.
class MainList
{
public:
    virtual ~MainList() = default;
    virtual GridView* listView() const = 0;
};

// What the saved window list keeps of a member list or month window.
class RestorableList : public PresetList
{
public:
    virtual QString selectedart() const = 0;
    virtual QString selecteddojang() const = 0;
    // The window's layout record; never null for a loaded window.
    virtual cformdefault* defaults() const = 0;
};

// The month window's class, and the month its picker shows.
class RestorableMonth
{
public:
    virtual ~RestorableMonth() = default;
    virtual QString selectedclass() const = 0;
    virtual void setclass(const QString& classKey) = 0;
    // Reads the classes of the month in the window's month picker.
    virtual void newtimes() = 0;
    virtual QDate month() const = 0;
    virtual void setmonth(const QDate& day) = 0;
    // Shows the art, location, month and class together, as a saved window list keeps them.
    virtual void showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                           const QString& classKey) = 0;
};

// The member list: shows or hides the inactive members as its toolbar toggle says.
class RestorableMemberList
{
public:
    virtual ~RestorableMemberList() = default;
    virtual bool showsInactive() const = 0;
    // Sets the toggle only; ShowHide applies it.
    virtual void setShowsInactive(bool shown) = 0;
    virtual void ShowHide() = 0;
};

// A list that fills only once it is shown and preset.
class DeferredList
{
public:
    virtual ~DeferredList() = default;
    virtual void inited() = 0;
};

class AttendanceTimes
{
public:
    virtual ~AttendanceTimes() = default;
    // Reads the classes of the month chosen in the window's month picker.
    virtual void timeclick() = 0;
};

class ClassRunning
{
public:
    virtual ~ClassRunning() = default;
    virtual void uncancelclass(int column, const QString& lessonKey) = 0;
};

class ScheduleWindow
{
public:
    virtual ~ScheduleWindow() = default;
    // kind: what the display shows ("dojang" for a location).
    virtual void add_display(const QString& key, const QString& name, const QString& kind) = 0;
    // Builds the timetable again from the database, after class times, grading events or
    // holidays changed; with scroll it opens at the earliest item shown.
    virtual void reloadsched(bool scroll) = 0;
};

// A window whose chosen item is a class on a day: what a drop from it books.
class ClassSource
{
public:
    virtual ~ClassSource() = default;
    // The class time key and the day of the chosen item; false when nothing is chosen.
    virtual bool extractClassDetails(QString& classTimeKey, QDate& day) const = 0;
};

// A list whose child rows are filled when a row is expanded.
class ExpandingList
{
public:
    virtual ~ExpandingList() = default;
    virtual void expandchild(int row) = 0;
};

class PictureDropTarget
{
public:
    virtual ~PictureDropTarget() = default;
    virtual void DropPicture(const QString& file) = 0;
};

// The kinds' interfaces of the main list windows (core/ui/WindowKinds.h). The member list and
// the month are kept in the saved window list.
class SavedListWindow : public RestorableList, public MainList
{
};

class MemberListWindow : public SavedListWindow, public RestorableMemberList
{
};

// The month window prints attendance-matrix reports, so it refills the matrix for them.
class MonthWindow : public SavedListWindow,
                    public RestorableMonth,
                    public AttendanceTimes,
                    public AttendanceMatrixSource
{
};

class EventWindow : public PresetList, public DeferredList, public ReusableWindow, public MainList
{
public:
    virtual void setyear(int year) = 0;
    virtual void setevent(const QString& eventKey) = 0;
    virtual void highlightstudent(const QString& memberKey) = 0;
};

class ContractsWindow : public PresetList, public MainList
{
};

Q_DECLARE_INTERFACE(LocationFilter, "org.talvora.LocationFilter")
Q_DECLARE_INTERFACE(PresetList, "org.talvora.PresetList")
Q_DECLARE_INTERFACE(LocationComboList, "org.talvora.LocationComboList")
Q_DECLARE_INTERFACE(MainList, "org.talvora.MainList")
Q_DECLARE_INTERFACE(RestorableList, "org.talvora.RestorableList")
Q_DECLARE_INTERFACE(RestorableMonth, "org.talvora.RestorableMonth")
Q_DECLARE_INTERFACE(RestorableMemberList, "org.talvora.RestorableMemberList")
Q_DECLARE_INTERFACE(DeferredList, "org.talvora.DeferredList")
Q_DECLARE_INTERFACE(AttendanceTimes, "org.talvora.AttendanceTimes")
Q_DECLARE_INTERFACE(ClassRunning, "org.talvora.ClassRunning")
Q_DECLARE_INTERFACE(ScheduleWindow, "org.talvora.ScheduleWindow")
Q_DECLARE_INTERFACE(ClassSource, "org.talvora.ClassSource")
Q_DECLARE_INTERFACE(ExpandingList, "org.talvora.ExpandingList")
Q_DECLARE_INTERFACE(PictureDropTarget, "org.talvora.PictureDropTarget")
