// The files a report's data goes into besides a database: a workbook, comma-separated text and
// an HTML page. Registered with the database layer for the formats "Excel 8.0;", "Text;" and
// "HTML Export;", so that SELECT ... INTO [name] IN '<file>' '<format>' writes them.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace Db {
class Recordset;
}

namespace ExtractWriters {

// The rows of one extract as they are written.
struct ExtractTable
{
    QString name;
    QStringList columns;
    QList<bool> dateColumns; // numbers in these columns are date serials
    QList<QVariantList> rows;
};

// Reads the rows from where the recordset stands. A column is a date column when the query
// model types a field of that name as a date.
ExtractTable readExtract(const QString& name, Db::Recordset& rows);

// A workbook with a sheet per table, named after it (cut to 31 characters, made unique): a bold
// header row, numbers as numbers, date columns as dates; long-binary values stay empty.
void writeWorkbook(const QString& file, const QList<ExtractTable>& tables);
// UTF-8 comma-separated text with a header row, quoted where a value needs it.
void writeText(const QString& file, const ExtractTable& table);
// One page with a captioned table per extract, the text escaped.
void writeHtml(const QString& file, const QList<ExtractTable>& tables);

// Registers the three writers with the database layer. A statement into a workbook or page
// that this process wrote since the last forgetDocuments() adds its table to it, as a sheet or
// a table; any other file of that name is replaced.
void registerAll();
void unregisterAll();
// Drops the tables kept for the file last written.
void forgetDocuments();

} // namespace ExtractWriters
