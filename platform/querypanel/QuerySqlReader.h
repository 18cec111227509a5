// Reads back the SQL that the query writer writes: its result fields, and its conditions and
// groups from the operators' templates. SQL of any other shape (hand-written, or joined
// otherwise) is refused, so that callers can show it as SQL only.
#pragma once

#include "platform/querypanel/Query.h"

namespace QueryPanel {

QueryDefinition readQuerySql(const QueryModel& model, const QString& sql);

} // namespace QueryPanel
