// A schedule window and a member list for the introductory-class drops: the schedule offers a
// chosen class on a day; either gives a control to start a drag from.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/WindowKinds.h"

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

    QLabel* timetable;
    QString chosenKey;
    QDate chosenDay;
    QStringList displayed;
};

// In a namespace of its own: this test program also holds the real member browser.
namespace schedstandin {
class frmStudents : public QWidget
{
    Q_OBJECT

public:
    frmStudents() : list(new QLabel(this)) {}
    QLabel* list;
};
} // namespace schedstandin
using schedstandin::frmStudents;
