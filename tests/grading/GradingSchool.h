// The school of the grading window tests: the schedule's school with the grading windows and
// their queries registered, dates in the United States form, and every window closed again
// afterwards.
#pragma once

#include "core/DataLinks.h"
#include "core/ui/WindowFactory.h"
#include "grading/GradingQueries.h"
#include "grading/ui/GradingWindows.h"
#include "lists/mLocale.h"
#include "platform/db/NamedQueries.h"
#include "tests/schedule/ScheduleSchool.h"

#include <QLocale>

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
};
