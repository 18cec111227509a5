// Writers for SELECT ... INTO [table] IN '<file>' '<format>': the formats a statement may
// name (spreadsheet, text, HTML) become writers that the export code registers by format string.
#pragma once

#include <QString>
#include <functional>

namespace Db {

class Recordset;

// Receives the target file, the table name of the INTO clause and the selected rows, positioned
// on the first row.
using IntoWriter = std::function<void(const QString& file, const QString& table, Recordset& rows)>;

// Formats match case-insensitively, with or without the trailing ';' ("Excel 8.0;", "Text;",
// "HTML Export;"). A second registration of a format replaces the first.
void registerIntoWriter(const QString& format, IntoWriter writer);
void unregisterIntoWriter(const QString& format);
// An empty function when nothing is registered for the format.
IntoWriter intoWriter(const QString& format);

} // namespace Db
