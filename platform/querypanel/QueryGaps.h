// The condition rows that cannot be written yet. The panel lets a row stand incomplete while it
// is built and marks it; the window names each such row when the query is to be used.
#pragma once

#include "platform/querypanel/Query.h"

#include <vector>

namespace QueryPanel {

struct ConditionGap
{
    int rowId = 0;
    int number = 0;    // the row's place among the condition rows shown, from 1
    QString condition; // "Event Cancelled is between"
    QString reason;    // "the second value is missing."
};

// Every ticked condition row (in ticked groups) that cannot be written, in the order shown.
std::vector<ConditionGap> conditionGaps(const QueryModel& model, const QueryNode& root);

// One line per row: "Row 2, Event Cancelled is between: the second value is missing."
QString gapLines(const std::vector<ConditionGap>& gaps);

} // namespace QueryPanel
