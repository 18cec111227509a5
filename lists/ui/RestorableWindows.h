// What the saved window list asks of the member list and month windows it writes and opens
// again. They live here rather than in core/ui because a window hands over its layout record,
// a class of this library.
#pragma once

#include <QObject>
#include <QString>

class cformdefault;

// Both kinds; their location is set through LocationFilter (core/ui/ListWindows.h).
class RestorableList
{
public:
    virtual ~RestorableList() = default;
    virtual QString selectedart() const = 0;
    virtual QString selecteddojang() const = 0;
    virtual void setart(const QString& artKey) = 0;
    // The window's layout record; never null for a loaded window.
    virtual cformdefault* defaults() const = 0;
};

// The month window.
class RestorableMonth
{
public:
    virtual ~RestorableMonth() = default;
    virtual QString selectedclass() const = 0;
    virtual void setclass(const QString& classKey) = 0;
    // Reads the classes of the month in the window's month picker.
    virtual void newtimes() = 0;
};

// The member list: shows or hides the inactive members as its toolbar toggle says.
class RestorableMemberList
{
public:
    virtual ~RestorableMemberList() = default;
    virtual void ShowHide() = 0;
};

Q_DECLARE_INTERFACE(RestorableList, "org.talvora.RestorableList")
Q_DECLARE_INTERFACE(RestorableMonth, "org.talvora.RestorableMonth")
Q_DECLARE_INTERFACE(RestorableMemberList, "org.talvora.RestorableMemberList")
