// Parameters of stored report SQL: a placeholder KVPARAM(name) stands where a condition goes,
// and the window a report is run from answers it for its current selection (the members chosen
// in a list, the class and month of an attendance matrix), so one stored report prints what the
// user is looking at. A few names are answered from the school's settings instead.
//
// Positions are zero-based; -1 means "none".
#pragma once

#include "reports/cParamList.h"

#include <QString>
#include <memory>

class ReportParameterSource;

namespace modsql {

// The parameter kinds a calling window is asked with.
namespace Kind {
inline const QString Student = QStringLiteral("Student");
inline const QString Venue = QStringLiteral("Venue");
inline const QString PurchaseOrder = QStringLiteral("PURCHORDER");
inline const QString Event = QStringLiteral("Event");
inline const QString SelectedYear = QStringLiteral("Selected_Year");
inline const QString SelectedMonth = QStringLiteral("Selected_Month");
inline const QString SelectedDay = QStringLiteral("Selected_Day");
inline const QString Family = QStringLiteral("Family");
inline const QString Contract = QStringLiteral("Contract");
inline const QString Class = QStringLiteral("Class");
inline const QString Classtime = QStringLiteral("Classtime");
inline const QString Art = QStringLiteral("Art");
inline const QString Account = QStringLiteral("Account");
inline const QString Vendor = QStringLiteral("Vendor");
inline const QString RunTime = QStringLiteral("RunTime");
inline const QString Variable = QStringLiteral("Variable");
} // namespace Kind

// Replaces every placeholder of `sql`, then, when the text reads "attendmatrix", has the caller
// rebuild the attendance matrix once. `params` is made when it is none and the text has a
// placeholder, so that the caller can share it with further texts: each name is then asked
// once. The substitution is one pass from left to right: text put in for a placeholder is
// never searched again, so a value that itself reads "KVPARAM(" stays as it is. A placeholder
// without its ")" ends the substitution and the rest of the text stays unchanged.
// A text that reads the matrix, run for a window that cannot make it, raises talvora::Error
// saying so, and `sql` keeps its text.
void sqlsubst(QString& sql, ReportParameterSource& caller, std::unique_ptr<cParamList>& params);

// Enters a value for every placeholder name of `sql` whose value in `params` is empty text:
// asked of the caller, read from the settings, or "(True)" for a run-time name ("Param(*)"),
// which nothing asks for.
void collectparams(ReportParameterSource& caller, const QString& sql, cParamList& params);

// The text with the first closed placeholder at or after `from` replaced by " (" value ") ";
// `from` moves past what was put in, or becomes -1 when there is no such placeholder (the text
// is then returned unchanged).
QString substparam(const QString& sql, const cParamList& params, qsizetype& from);

// The position of the ")" that closes the "KVPARAM(" at `start`; parentheses inside nest.
qsizetype closeparen(qsizetype start, const QString& sql);

// The kind of a parameter name; empty text for a name of no kind.
QString paramkind(const QString& name);

// The value of a Variable parameter: "var(Orgname)" is the organisation's name as a quoted
// literal; "TaxLocation.[k]" the condition that picks the installation's tax location, or
// "(FALSE)" when none is set; any other name empty text.
QString variablevalue(const QString& name);

// A pattern test in which "*" matches any run of characters, case-sensitive.
bool like(const QString& text, const QString& pattern);

} // namespace modsql
