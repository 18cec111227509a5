// The FROM clause of a query: the tables it uses under their aliases, each joined to those
// before it along the shortest path of the model's links, joins in brackets. Two links between
// the same two tables join on both.
#pragma once

#include "platform/querypanel/QueryModel.h"

namespace QueryPanel {

// `aliases` in the order the query first uses them; raises QueryError when one cannot be
// reached from the first by the model's links.
QString joinedTables(const QueryModel& model, const QStringList& aliases);

} // namespace QueryPanel
