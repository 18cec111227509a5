// Rewrites of single tokens and their neighbours, made before any structure is looked at:
// Yes/No/True/False, names that are SQLite keywords or touch a '.', three-part names,
// left( / right(, @@IDENTITY, '/', PARAMETERS names, and the operators SQLite lacks.
#pragma once

#include "platform/db/JetTokenizer.h"

#include <QSet>

namespace Db::Jet {

bool isSqliteKeyword(const QString& lowerWord); // from SQLite's own list, read at first use
bool isJetKeyword(const QString& lowerWord);

// Drops trailing ';' and a leading PARAMETERS clause; returns the clause's names, lower-cased.
// Raises on several statements.
QSet<QString> stripStatementFrame(QList<Token>& tokens, const QString& sql);

// `parameterNames` are read through jetparam('<name>'). Raises on Mod, \, ^, Xor, Eqv, Imp,
// TRANSFORM and PIVOT.
void rewriteTokens(QList<Token>& tokens, const QSet<QString>& parameterNames, const QString& sql);

} // namespace Db::Jet
