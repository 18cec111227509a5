// What the menus and the list code ask of the list windows: presets of a new list window, the
// lazily filled child rows and a picture dropped on a member's row.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class LocationFilter
{
public:
    virtual ~LocationFilter() = default;
    virtual void setdojang(const QString& locationKey) = 0;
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

Q_DECLARE_INTERFACE(LocationFilter, "org.talvora.LocationFilter")
Q_DECLARE_INTERFACE(DeferredList, "org.talvora.DeferredList")
Q_DECLARE_INTERFACE(AttendanceTimes, "org.talvora.AttendanceTimes")
Q_DECLARE_INTERFACE(ClassRunning, "org.talvora.ClassRunning")
Q_DECLARE_INTERFACE(ScheduleWindow, "org.talvora.ScheduleWindow")
Q_DECLARE_INTERFACE(ClassSource, "org.talvora.ClassSource")
Q_DECLARE_INTERFACE(ExpandingList, "org.talvora.ExpandingList")
Q_DECLARE_INTERFACE(PictureDropTarget, "org.talvora.PictureDropTarget")
