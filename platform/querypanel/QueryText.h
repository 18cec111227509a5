// A query saved as text of our own: versioned JSON, {"talvora-query": 1, ...}, naming each
// field by its ID and display name so that a model whose IDs moved still finds it.
#pragma once

#include "platform/querypanel/Query.h"

namespace QueryPanel::QueryText {

QString save(const QueryModel& model, const QueryDefinition& query);
// Raises QueryError for any other text, and for a field the model does not have.
QueryDefinition load(const QueryModel& model, const QString& text);

} // namespace QueryPanel::QueryText
