// Building an extract's query on the report definition window: the panel's SQL checked, its
// parameters answered by the window, and a preview of its first rows on the Results page.
#pragma once

#include "reports/QueryHost.h"

namespace modsql {

inline const QString NoCriteriaText = QStringLiteral("Please specify some criteria.");
inline const QString NoOutputText = QStringLiteral("Please select at least one output field.");
inline const QString SelectOnlyText = QStringLiteral("Only SELECT statements are supported.");

// True when the extract is usable. `oldsql` is the SQL shown before, `rows` the preview row
// count. An unchanged query and row count return the earlier outcome without running again.
bool buildquery(const QString& oldsql, QueryHost& host, int rows);

} // namespace modsql
