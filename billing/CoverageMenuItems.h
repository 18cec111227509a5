// What the coverage calendar's context menu offers on a day: its items in order, with their
// captions, icon keys, command keys and whether they may be chosen, by what covers the day.
#pragma once

#include "billing/CoverageSchedule.h"

#include <QDate>
#include <QList>
#include <QString>

struct CoverageMenuItem
{
    QString caption; // "-" for a separator
    QString iconKey;
    QString key;
    bool enabled = true;
};

namespace CoverageMenuItems {

// The day as the menu and the change dialog name it: "10th May 05".
QString dayText(const QDate& day);

QList<CoverageMenuItem> forDay(const CoverageSchedule& schedule, const QDate& day);

} // namespace CoverageMenuItems
