// A schedule window and a member list for the introductory-class drops: the schedule offers a
// chosen class on a day; either gives a control to start a drag from.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/WindowKinds.h"
#include "tests/support/KindStandIns.h"

#include <QLabel>
#include <QWidget>

class frmSched : public QWidget, public ClassSource, public ScheduleWindow
{
    Q_OBJECT
    Q_INTERFACES(ClassSource ScheduleWindow)

public:
    frmSched() : timetable(new QLabel(this)) { WindowKinds::mark(this, ScheduleKind); }
    bool extractClassDetails(QString& classTimeKey, QDate& day) const override
    {
        classTimeKey = chosenKey;
        day = chosenDay;
        return !chosenKey.isEmpty();
    }
    void add_display(const QString& key, const QString& name, const QString& kind) override
    {
        displayed << key + QLatin1Char('|') + name + QLatin1Char('|') + kind;
    }
    void reloadsched(bool) override {}

    QLabel* timetable;
    QString chosenKey;
    QDate chosenDay;
    QStringList displayed;
};

// A member list: rows dragged from it are members, and pictures dropped on it reach them.
class MemberBrowserStandIn : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT

public:
    MemberBrowserStandIn() : list(new QLabel(this)) { WindowKinds::mark(this, MemberListKind); }
    QLabel* list;
};
