// A report layout a school can make without a designer: a banded list of the report's data
// extracts in the report engine's template format (a title, the column headings, one detail band
// of every result field, page numbers), to be refined by hand.
#pragma once

#include "reports/ExtractColumns.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class cReportTables;

namespace ListTemplate {

struct Extract
{
    QString name;        // the data extract the template's table is bound to
    QStringList columns; // its result columns, in order
};

// The template text. The first extract's rows are the report's detail; every further extract
// lists all its rows after them, each under a heading of its name.
QByteArray write(const QString& title, const QList<Extract>& extracts,
                 const QHash<QString, ExtractColumns::Kind>& kinds);

// The live extracts of `tables` (parameters already substituted and recordsets open) with
// their result columns.
QList<Extract> extractsOf(const cReportTables& tables);

// A file name in `folder` free for the report's layout: "<report name>.rpt", else with " 2",
// " 3"... added; characters a file name cannot hold become "_".
QString freeFileName(const QString& folder, const QString& reportName);

} // namespace ListTemplate
