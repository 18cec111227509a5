// The school of the grading window tests: the schedule's school with the grading windows and
// their queries registered, dates in the United States form, and every window closed again
// afterwards.
#pragma once

#include "core/DataLinks.h"
#include "core/ui/WindowFactory.h"
#include "grading/GradingQueries.h"
#include "grading/ui/GradingWindows.h"
#include "grading/ui/frmEvent.h"
#include "lists/mLocale.h"
#include "platform/db/NamedQueries.h"
#include "platform/grid/Grid.h"
#include "tests/schedule/ScheduleSchool.h"

#include <QLocale>
#include <QStringList>

class GradingSchool : public ScheduleSchool
{
protected:
    void SetUp() override
    {
        ScheduleSchool::SetUp();
        useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        DataLinks::reloadlists();
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        Grading::registerWindows();
        Grading::registerQueries();
    }
    void TearDown() override
    {
        closeOpenWindows();
        WindowFactory::reset();
        Db::NamedQueries::remove(Grading::detailsQuery);
        Db::NamedQueries::remove(Grading::requirementsQuery);
        mLocale::reset();
        ScheduleSchool::TearDown();
    }

    // A shown events window with the event chosen in its year and its entrants loaded.
    static frmEvent* openEvent(const QString& event, int year)
    {
        auto* w = new frmEvent;
        w->resize(1300, 500);
        w->show();
        w->setyear(year);
        w->setevent(event);
        w->inited();
        return w;
    }
    // The member's entrant row; -1 when the member is not listed.
    static int rowOf(const Grid& g, const QString& member)
    {
        for (int i = 0; i < g.topRowCount(); ++i) {
            if (g.text(g.topRow(i), QStringLiteral("memberk")) == member)
                return g.topRow(i);
        }
        return -1;
    }
    // Selects the members' entrant rows in the order given.
    static void selectMembers(Grid& g, const QStringList& members)
    {
        g.clearSelection();
        for (const QString& member : members)
            g.setRowSelected(rowOf(g, member), true);
    }
};
