// Rewrites of expressions on the nested token tree: IsNull(x), & chains with the precedence
// Jet SQL gives them, and the NOCASE collation text compares and sorts with.
#pragma once

#include "platform/db/JetSyntaxTree.h"

namespace Db::Jet {

// IsNull(x) -> ((x) IS NULL), at every level.
void rewriteIsNull(Nodes& level);

// e1 & e2 & ... -> jetcat(e1, e2, ...), at every level.
void rewriteConcat(Nodes& level, const QString& sql);

// ORDER BY / GROUP BY terms -> (term) COLLATE NOCASE [ASC|DESC]; a string literal next to a
// comparison -> 'text' COLLATE NOCASE. `assignments` marks the level whose SET clause holds
// assignments, not comparisons (the top level of an UPDATE).
void rewriteCollation(Nodes& level, bool assignments = false);

} // namespace Db::Jet
