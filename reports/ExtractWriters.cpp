/*
 * Turns recordsets into workbooks, comma-separated text and HTML pages on behalf of the database
 * layer. A registered writer first reads the recordset into an ExtractTable, marking date columns
 * through the query model, and then hands it to the function for its format. Workbook and page are
 * rewritten whole on each statement from the tables remembered for one current file, which is how
 * a later statement adds to an earlier one; text has no such memory and is replaced each time.
 * Failures found here are raised as talvora::Error.
 */
#include "reports/ExtractWriters.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/PrivateFile.h"
#include "platform/db/DateSerial.h"
#include "platform/db/IntoWriters.h"
#include "platform/db/JetFormat.h"
#include "platform/db/NumberTypes.h"
#include "platform/db/Recordset.h"
#include "reports/ExtractColumns.h"
#include "reports/WorkbookCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <cmath>
#include <xlsxwriter.h>

namespace ExtractWriters {
namespace {

const QString ExcelFormat = QStringLiteral("Excel 8.0;");
const QString TextFormat = QStringLiteral("Text;");
const QString HtmlFormat = QStringLiteral("HTML Export;");

// The names (column and display name) of the query model's date fields, lower-cased.
QSet<QString> extractDateNames()
{
    QSet<QString> names;
    // When the model cannot be read this hash is empty: no column then counts as a date, and
    // serials are written as plain numbers.
    const QHash<QString, ExtractColumns::Kind> kinds = ExtractColumns::kinds();
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        if (it.value() == ExtractColumns::Kind::Date || it.value() == ExtractColumns::Kind::Time ||
            it.value() == ExtractColumns::Kind::DateTime)
            names.insert(it.key());
    }
    return names;
}

bool extractIsNumber(const QVariant& value)
{
    return !value.isNull() && Db::isNumberType(value.metaType().id());
}

bool extractIsBinary(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QByteArray;
}

// A date serial as text: the date alone when it has no time of day.
QString extractDateText(double serial)
{
    // Midnight stands for no time of day, so a moment at exactly 00:00 is written without its time
    // part.
    const QDateTime moment = Db::fromSerial(serial);
    return moment.time() == QTime(0, 0) ? moment.date().toString(Qt::ISODate)
                                        : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value as the text and page formats show it; long binary and Null give "".
QString extractCellText(const QVariant& value, bool dateColumn)
{
    if (value.isNull() || extractIsBinary(value))
        return {};
    if (extractIsNumber(value)) {
        if (dateColumn)
            return extractDateText(value.toDouble());
        if (Db::isWholeNumberType(value.metaType().id()))
            return value.toString();
        return Db::jetNumberText(value.toDouble());
    }
    return value.toString();
}

// --- Workbook ---------------------------------------------------------------------------------

QString sheetNameFor(const QString& name, QSet<QString>& used)
{
    // Excel refuses these characters in a sheet name, and an apostrophe at either end.
    // "'Art/Rank'" becomes "Art_Rank": the slash is replaced, the leading apostrophe is removed
    // here and the trailing one by cut().
    QString base = name;
    for (QChar& c : base) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    // At most 31 characters, not ending in a blank or an apostrophe.
    const auto cut = [&base](qsizetype length) {
        QString part = base.left(length);
        while (part.endsWith(QLatin1Char(' ')) || part.endsWith(QLatin1Char('\'')))
            part.chop(1);
        return part;
    };
    // The suffix counts towards the 31 characters: for a second table with the same 31-character
    // name " (2)" takes 4, so 27 are kept, and " (10)" would leave 26. Names are compared in lower
    // case because Excel takes "Fees" and "fees" for the same sheet.
    QString sheet = cut(31);
    for (int n = 2; used.contains(sheet.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        sheet = cut(31 - suffix.size()) + suffix;
    }
    used.insert(sheet.toLower());
    return sheet;
}

// Turns a library error code into an exception, so that writing stops at the first cell that
// fails; the file name serves the message only.
void checkWorkbook(lxw_error error, const QString& file)
{
    if (error != LXW_NO_ERROR)
        throw talvora::Error(
            QStringLiteral("The workbook %1 could not be written: %2.")
                .arg(QDir::toNativeSeparators(file), QString::fromUtf8(lxw_strerror(error))));
}

// Answers the number of rows the sheet holds: the heading and every row with a value.
int writeSheet(lxw_workbook* book, lxw_worksheet* sheet, const ExtractTable& table,
               const QString& file)
{
    // The formats belong to the book, which frees them when it is closed.
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* moment = workbook_add_format(book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    // The heading takes row 0, so data can fill at most LXW_ROW_MAX - 1 rows; a count equal to the
    // limit is already one too many.
    if (table.rows.size() >= LXW_ROW_MAX)
        throw talvora::Error(QStringLiteral("The extract %1 has %2 rows, more than a worksheet "
                                            "holds.")
                                 .arg(table.name)
                                 .arg(table.rows.size()));
    for (int c = 0; c < table.columns.size(); ++c)
        checkWorkbook(worksheet_write_string(sheet, 0, lxw_col_t(c),
                                             table.columns[c].toUtf8().constData(), bold),
                      file);
    // A row of nothing but Null and binary values gets no cell and is not counted, yet it still
    // uses up its row number. With a heading and three rows of which the second is all Null, the
    // result is 3, while the last row stands at index 3.
    int written = table.columns.isEmpty() ? 0 : 1;
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows[r];
        const auto at = lxw_row_t(r + 1);
        bool any = false;
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& value = row[c];
            if (value.isNull() || extractIsBinary(value))
                continue;
            any = true;
            lxw_error error = LXW_NO_ERROR;
            if (extractIsNumber(value)) {
                const double number = value.toDouble();
                lxw_format* look = nullptr;
                // The cell keeps the serial itself; the format alone makes it a date. 45000 gets
                // the day format, 45000.25 the one with a time, and shows 06:00:00. Past the end
                // of the list value(c) is false, so such a cell is a plain number.
                if (table.dateColumns.value(c))
                    look = number == std::floor(number) ? day : moment;
                error = worksheet_write_number(sheet, at, lxw_col_t(c), number, look);
            } else {
                // A cell holds at most 32767 characters.
                const QByteArray text = value.toString().left(32767).toUtf8();
                // The library refuses a longer string, and checkWorkbook() would then give up the
                // whole workbook for one cell.
                error = worksheet_write_string(sheet, at, lxw_col_t(c), text.constData(), nullptr);
            }
            checkWorkbook(error, file);
        }
        written += any ? 1 : 0;
    }
    return written;
}

// --- Documents written by this process, which later statements add their tables to -----------

struct ExtractDocument
{
    QString file;
    QList<ExtractTable> tables;
};

// One document for the whole process, shared by the workbook and page writers and made on first
// use.
ExtractDocument& extractDocument()
{
    static ExtractDocument document;
    return document;
}

// The tables of the document at `file` with `table` added: a file written since the last
// forgetDocuments() keeps its earlier tables, any other file starts afresh.
const QList<ExtractTable>& documentWith(const QString& file, ExtractTable table)
{
    ExtractDocument& document = extractDocument();
    // Only one file is remembered: writing A, then B, then A again starts A afresh and replaces
    // what it held. A file deleted in between starts afresh too. Paths are compared letter for
    // letter.
    if (document.file != file || !QFileInfo::exists(file)) {
        document.file = file;
        document.tables.clear();
    }
    // Checked before the append, so a refused table leaves the kept list as it was.
    for (qsizetype i = 0; i < document.tables.size(); ++i) {
        if (document.tables[i].name.compare(table.name, Qt::CaseInsensitive) == 0)
            throw talvora::Error(QStringLiteral("%1 already holds a table %2.")
                                     .arg(QDir::toNativeSeparators(file), table.name));
    }
    document.tables.append(std::move(table));
    // The reference points into the shared document and is good only until the next call changes
    // it.
    return document.tables;
}

void writeWholeText(const QString& file, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves an
    // existing file as it was. The call to restrict() comes before the first byte, and a short
    // write counts as a failure.
    QSaveFile out(file);
    const bool opened = out.open(QIODevice::WriteOnly);
    if (opened)
        PrivateFile::restrict(out);
    if (opened && out.write(bytes) == bytes.size() && out.commit())
        return;
    throw talvora::Error(QStringLiteral("%1 could not be written: %2.")
                             .arg(QDir::toNativeSeparators(file), out.errorString()));
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes inside are doubled: 5" belt, blue becomes "5"" belt, blue". The copy is needed
    // because replace() changes its string in place.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString htmlText(const QString& text)
{
    // toHtmlEscaped() covers <, >, & and the double quote but not the apostrophe.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

} // namespace

// Reads forward to the end and leaves the recordset there. All rows are held in memory, since a
// workbook or page is written again in full when a later statement adds a table.
ExtractTable readExtract(const QString& name, Db::Recordset& rows)
{
    ExtractTable table;
    table.name = name;
    const QSet<QString> dateNames = extractDateNames();
    for (int c = 0; c < rows.fieldCount(); ++c) {
        const Db::FieldInfo& field = rows.field(c);
        table.columns << field.name;
        // The origin column is looked up too, so a date field selected under another name is still
        // recognized. Each column adds one entry to both lists, which keeps them in step by index.
        table.dateColumns << (dateNames.contains(field.name.toLower()) ||
                              (!field.originColumn.isEmpty() &&
                               dateNames.contains(field.originColumn.toLower())));
    }
    for (; !rows.eof(); rows.moveNext()) {
        QVariantList row;
        row.reserve(rows.fieldCount());
        for (int c = 0; c < rows.fieldCount(); ++c)
            row << rows.value(c);
        table.rows << row;
    }
    return table;
}

void writeWorkbook(const QString& file, const QList<ExtractTable>& tables)
{
    // Rows go to disk as they are written, so a large extract does not sit in memory twice.
    lxw_workbook_options options{};
    // In this mode the library lets go of a row once the next one begins, so cells must come in
    // ascending row order, as writeSheet() gives them.
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book)
        throw talvora::Error(QStringLiteral("The workbook %1 could not be made.")
                                 .arg(QDir::toNativeSeparators(file)));
    QSet<QString> used;
    QList<int> rowsPerSheet;
    try {
        for (const ExtractTable& table : tables) {
            const QByteArray sheetName = sheetNameFor(table.name, used).toUtf8();
            lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
            if (!sheet)
                throw talvora::Error(QStringLiteral("The worksheet %1 could not be added to %2.")
                                         .arg(table.name, QDir::toNativeSeparators(file)));
            rowsPerSheet << writeSheet(book, sheet, table, file);
        }
    } catch (...) {
        // workbook_close() is also what frees the book, so it is called on failure too; as it
        // writes the file, the removal has to come after it.
        workbook_close(book);
        QFile::remove(file);
        throw;
    }
    // Kept apart from the block above because this close frees the book whether or not it
    // succeeds, and it must not be closed a second time. The check needs the closed file.
    try {
        checkWorkbook(workbook_close(book), file);
        checkWrittenWorkbook(file, rowsPerSheet);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    PrivateFile::restrict(file);
}

void writeText(const QString& file, const ExtractTable& table)
{
    QString text;
    QStringList fields;
    for (const QString& column : table.columns)
        fields << csvField(column);
    text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    // Null and binary values still give an empty field, so later values stay under their headings.
    // Rows end in CR LF, the last one included.
    for (const QVariantList& row : table.rows) {
        fields.clear();
        for (int c = 0; c < row.size(); ++c)
            fields << csvField(extractCellText(row[c], table.dateColumns.value(c)));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    writeWholeText(file, text.toUtf8());
}

void writeHtml(const QString& file, const QList<ExtractTable>& tables)
{
    // Only the last suffix is dropped for the title: "fees.may.html" is titled "fees.may".
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1</title>\n</head>\n<body>\n")
                       .arg(htmlText(QFileInfo(file).completeBaseName()));
    for (const ExtractTable& table : tables) {
        // arg() runs on the literal alone, not on the page so far, so a "%1" inside an earlier
        // name or cell stays as text.
        page += QStringLiteral("<table border=\"1\">\n<caption>%1</caption>\n<thead>\n<tr>")
                    .arg(htmlText(table.name));
        for (const QString& column : table.columns)
            page += QStringLiteral("<th>") + htmlText(column) + QStringLiteral("</th>");
        page += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        for (const QVariantList& row : table.rows) {
            page += QStringLiteral("<tr>");
            for (int c = 0; c < row.size(); ++c)
                page += QStringLiteral("<td>") +
                        htmlText(extractCellText(row[c], table.dateColumns.value(c))) +
                        QStringLiteral("</td>");
            page += QStringLiteral("</tr>\n");
        }
        page += QStringLiteral("</tbody>\n</table>\n");
    }
    page += QStringLiteral("</body>\n</html>\n");
    writeWholeText(file, page.toUtf8());
}

void registerAll()
{
    Db::registerIntoWriter(ExcelFormat,
                           [](const QString& file, const QString& name, Db::Recordset& rows) {
                               // The rows are read before the document is touched, so a failed
                               // read changes neither the kept tables nor the file.
                               writeWorkbook(file, documentWith(file, readExtract(name, rows)));
                           });
    Db::registerIntoWriter(TextFormat,
                           [](const QString& file, const QString& name, Db::Recordset& rows) {
                               // No documentWith() here: a text file holds one table, and the next
                               // statement into it replaces it.
                               writeText(file, readExtract(name, rows));
                           });
    Db::registerIntoWriter(HtmlFormat,
                           [](const QString& file, const QString& name, Db::Recordset& rows) {
                               writeHtml(file, documentWith(file, readExtract(name, rows)));
                           });
}

void unregisterAll()
{
    for (const QString& format : {ExcelFormat, TextFormat, HtmlFormat})
        Db::unregisterIntoWriter(format);
    // With the tables dropped as well, writers registered again later do not add to a file from
    // before.
    forgetDocuments();
}

void forgetDocuments()
{
    // The file name is cleared along with the tables, so the next statement starts afresh even for
    // the same path.
    extractDocument() = {};
}

} // namespace ExtractWriters
