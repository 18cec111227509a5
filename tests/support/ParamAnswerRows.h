// A window's answers to report parameters run as a report runs them: substituted into a query
// over a small table of keyed, dated rows, which gives the keys of the rows each answer selects.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ReportParameterSource;

namespace ParamAnswerRows {

// The table `paramrows` (k text, [When] a date) in the program's database, emptied.
void create();
void add(const QString& key, const QDate& when);
// The keys, sorted, of the rows of "select k from paramrows where KVPARAM(<field>)" with the
// placeholder replaced, as a report run replaces it, by the window's answer for the kind. The
// field reads the table's columns: "k", "Month([When])", ...
QStringList selected(const ReportParameterSource& window, const QString& kind,
                     const QString& field);

} // namespace ParamAnswerRows
