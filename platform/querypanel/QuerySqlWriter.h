// Writes a query as Jet SQL: SELECT of the result fields as alias.[column] AS [caption], FROM
// the tables used joined along the model's links, WHERE from the operators' templates with the
// values as literals of their field's type.
#pragma once

#include "platform/querypanel/Query.h"

namespace QueryPanel {

struct WrittenQuery
{
    QString sql; // empty when no ticked condition gives criteria (a nested query always has SQL)
    QString selectClause;
};

// A nested query (the SubQuery operator's) selects its first result field without a caption.
WrittenQuery writeQuery(const QueryModel& model, const QueryDefinition& query, bool nested = false);

// "Event Cancelled is between": the row's field and operator as the panel shows them.
QString conditionText(const QueryModel& model, const QueryNode& row);
// Why a condition row cannot be written as it stands ("the second value is missing."), or
// empty when it can. The panel lets a row stay so while it is built.
QString conditionGap(const QueryModel& model, const QueryNode& row);

// Members.[k], or a virtual field's own expression.
QString fieldExpression(const QueryField& field);
const QueryField& modelField(const QueryModel& model, int fieldId);

} // namespace QueryPanel
