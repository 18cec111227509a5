/*
 * Walks the condition tree depth first and gathers the ticked rows for which conditionGap() gives
 * a reason. The numbering runs through the whole walk, and gapLines() turns the result into text,
 * one line per gap.
 */
#include "platform/querypanel/QueryGaps.h"

#include "platform/querypanel/QuerySqlWriter.h"

#include <QStringList>

namespace QueryPanel {
namespace {

// The row number is shared by reference across the recursion, while `counted` is passed by value,
// so an unticked group silences its own subtree and not its siblings.
void collectGaps(const QueryModel& model, const QueryNode& node, bool counted, int& number,
                 std::vector<ConditionGap>& gaps)
{
    counted = counted && node.checked;
    if (node.isGroup()) {
        for (const QueryNode& item : node.items)
            collectGaps(model, item, counted, number, gaps);
        return;
    }
    // Counted before the tick is tested: if row 1 is unticked and row 2 incomplete, the gap still
    // reads "Row 2".
    ++number;
    if (!counted)
        return;
    const QString reason = conditionGap(model, node);
    if (!reason.isEmpty())
        gaps.push_back({node.rowId, number, conditionText(model, node), reason});
}

} // namespace

std::vector<ConditionGap> conditionGaps(const QueryModel& model, const QueryNode& root)
{
    std::vector<ConditionGap> gaps;
    int number = 0;
    collectGaps(model, root, true, number, gaps);
    return gaps;
}

QString gapLines(const std::vector<ConditionGap>& gaps)
{
    QStringList lines;
    // Condition and reason go into one arg() call, so a "%1" inside the condition's text is not
    // taken for a placeholder.
    for (const ConditionGap& gap : gaps)
        lines << QStringLiteral("Row %1, %2: %3").arg(gap.number).arg(gap.condition, gap.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace QueryPanel
