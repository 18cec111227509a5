/*
 * Writes a report's extracts to a file the user picks, by running one SELECT INTO per extract on
 * the shared connection. The file's ending decides the format, and the format decides both the
 * connect string and the names of the output files. Output is first built in a temporary folder
 * beside the target and moves to the chosen place after the last statement has succeeded, so a
 * failing statement leaves existing files alone.
 */
#include "reports/ui/ReportDataExport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlNames.h"
#include "reports/DataExchange.h"
#include "reports/ExtractWriters.h"
#include "reports/cReportTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace reporting {
namespace {

enum class DataFormat
{
    None,
    Database,
    Workbook,
    Text,
    Page
};

// Works on the trimmed, lower-cased name, so "Fees.XLSX " is a workbook. The whole ending has to
// match: "fees.xls" and "fees.html" give None, which exportdata refuses before it creates
// anything.
DataFormat dataFormatOf(const QString& path)
{
    const QString name = path.trimmed().toLower();
    if (name.endsWith(QLatin1String(".db")))
        return DataFormat::Database;
    if (name.endsWith(QLatin1String(".xlsx")))
        return DataFormat::Workbook;
    if (name.endsWith(QLatin1String(".txt")))
        return DataFormat::Text;
    if (name.endsWith(QLatin1String(".htm")))
        return DataFormat::Page;
    return DataFormat::None;
}

// The result is appended straight after the path literal of the IN clause, hence the leading
// space. A database needs no connect string and falls to the default, which adds nothing.
QString dataFormatString(DataFormat format)
{
    switch (format) {
    case DataFormat::Workbook:
        return QStringLiteral(" 'Excel 8.0;'");
    case DataFormat::Text:
        return QStringLiteral(" 'Text;'");
    case DataFormat::Page:
        return QStringLiteral(" 'HTML Export;'");
    default:
        return {};
    }
}

// The name of the file an extract goes into: all into the chosen one, except that text gives
// each extract after the first a file of its own, named after it.
QString dataFileName(const QString& chosen, DataFormat format, int index, const QString& table)
{
    const QFileInfo info(chosen);
    if (format != DataFormat::Text || index == 1)
        return info.fileName();
    // With "out.txt" chosen, a second extract named Fees goes to "out - Fees.txt", while the first
    // keeps "out.txt". The table name passes through safefilename because it becomes part of a
    // file name.
    return info.completeBaseName() + QStringLiteral(" - ") + DataExchange::safefilename(table) +
           QLatin1Char('.') + info.suffix();
}

// Forgets the workbook and page kept for adding sheets, however the export ends.
struct ExportedDocumentsGuard
{
    ~ExportedDocumentsGuard() { ExtractWriters::forgetDocuments(); }
};

} // namespace

void exportdata(const QString& name, cReportTables& extracts, QWidget* caller)
{
    Q_UNUSED(name);
    Q_UNUSED(caller);
    QString folder;
    QString fileTitle;
    const QString path = DataExchange::savedialog(
        QStringLiteral("Save Extracted Data to"), QStringLiteral("xlsx"),
        QStringLiteral("Talvora database (*.db)|*.db|MS Excel Worksheet (*.xlsx)|*.xlsx|Text "
                       "File (*.txt)|*.txt|HTML File (*.htm)|*.htm"),
        QString(), folder, fileTitle);
    if (path.isEmpty())
        return;
    const DataFormat format = dataFormatOf(path);
    if (format == DataFormat::None) {
        Dialogs::ask({QStringLiteral("Format Error"),
                      QStringLiteral("Extracted data can be saved only to a file ending in .db "
                                     "(a Talvora database), .xlsx (an Excel workbook), .txt "
                                     "(text) or .htm (an HTML page). Choose a name with one of "
                                     "these endings."),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        return;
    }
    const QFileInfo chosen(path.trimmed());
    // Qt replaces the XXXXXX with a unique suffix and removes the folder with its contents when
    // this object goes out of scope, on an exception too. Its place in the target's own folder
    // also shows early whether that folder can be written.
    QTemporaryDir work(chosen.absoluteDir().filePath(QStringLiteral(".talvora-export-XXXXXX")));
    if (!work.isValid())
        throw talvora::Error(
            QStringLiteral("Nothing can be written in the folder %1: %2.")
                .arg(QDir::toNativeSeparators(chosen.absolutePath()), work.errorString()));
    // Declared after the work folder and therefore destroyed before it: the kept documents are let
    // go first, then the folder their files were made in is deleted.
    const ExportedDocumentsGuard forget;
    Db::Connection& conn = DBCalls::gConn();
    QStringList written;
    // The database is made before the loop because the extracts are then added to it as tables. It
    // is listed as written at once, so it is delivered even when the report has no extracts.
    if (format == DataFormat::Database) {
        QString made = work.filePath(chosen.fileName());
        const QString moment = DataExchange::exportmoment();
        DataExchange::newexportdb(false, made, QStringLiteral("Report Data Export"), moment, moment,
                                  QString());
        written << chosen.fileName();
    }
    const QString formatString = dataFormatString(format);
    // Extracts are numbered from 1, and dataFileName relies on this to recognise the first one.
    for (int i = 1; i <= extracts.numtables(); ++i) {
        const cReportTableType& extract = *extracts.table(i);
        const QString file = dataFileName(chosen.filePath(), format, i, extract.tablename);
        const QString target = work.filePath(file);
        // For an extract Fees going to a workbook the statement has the shape SELECT * INTO [Fees]
        // IN 'path' 'Excel 8.0;' from (the extract's SQL). The SQL must therefore be a query that
        // can stand in brackets as a subquery, with its placeholders already filled in.
        conn.execute(QStringLiteral("SELECT * INTO ") + Db::bracketName(extract.tablename) +
                     QStringLiteral(" IN ") + Db::textLiteral(target) + formatString +
                     QStringLiteral(" from (") + extract.sql + QLatin1Char(')'));
        // Extracts of a workbook or page share one file, which must be moved just once. Three
        // extracts leave one name here for a workbook, but three for text when their table names
        // differ.
        if (!written.contains(file))
            written << file;
    }
    // A database also receives the art rows that are marked for display and not deleted, and the
    // pictures that are not deleted. The other formats get the extracts alone.
    if (format == DataFormat::Database) {
        const QString target = Db::textLiteral(work.filePath(chosen.fileName()));
        conn.execute(QStringLiteral("SELECT * INTO [art] in ") + target +
                     QStringLiteral(" from (select * from art where deleted is null and "
                                    "display)"));
        conn.execute(QStringLiteral("SELECT * INTO [pictures] in ") + target +
                     QStringLiteral(" from (select * from pictures where deleted is null)"));
    }
    // Reached when all statements have succeeded, since a failing one throws past this point and
    // the work folder takes the partial output with it.
    for (const QString& file : written)
        DataExchange::replacefile(work.filePath(file), chosen.absoluteDir().filePath(file));
    qCInfo(lcReports).noquote() << "Report data exported to" << chosen.filePath();
}

} // namespace reporting
