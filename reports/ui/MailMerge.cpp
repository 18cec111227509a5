#include "reports/ui/MailMerge.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "core/RoutinesUser.h"
#include "core/ui/QtDialogs.h"
#include "core/ui/frmProgress.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/PrivateFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/merge/MergeRecords.h"
#include "platform/merge/RtfMerge.h"
#include "platform/merge/RtfReader.h"
#include "platform/merge/RtfTemplate.h"
#include "platform/report/PageSetup.h"
#include "reports/DataExchange.h"
#include "reports/ExtractWriters.h"
#include "reports/reporting.h"
#include "reports/ui/MailMergeEmail.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/cPrinterSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QUrl>
#include <memory>

namespace reporting {
namespace {

// Table `merge` of a fresh output database holds the extract's rows, dates as short dates; the
// extract only reads. The rows come back with dates as dates, for the fields to show as they ask.
Merge::MergeRecords mergeMakeDatabase(const QString& sql)
{
    QString path = mergeDatabasePath();
    QFile::remove(path); // a database still in use elsewhere is written over below
    Merge::MergeRecords records;
    QList<bool> dateColumns;
    {
        auto rows = Db::openReadOnly(DBCalls::gConn(), sql);
        ExtractWriters::ExtractTable table =
            ExtractWriters::readExtract(QStringLiteral("merge"), *rows);
        records.columns = table.columns;
        dateColumns = table.dateColumns;
        for (QVariantList& row : table.rows) {
            for (int c = 0; c < row.size(); ++c) {
                bool isNumber = false;
                const double serial = row[c].toDouble(&isNumber);
                if (dateColumns.value(c) && !row[c].isNull() && isNumber)
                    row[c] = Db::fromSerial(serial);
            }
            records.rows << row;
        }
    }
    const QString today = QLocale().toString(Clock::today(), QLocale::ShortFormat);
    const std::unique_ptr<Db::Connection> made =
        DataExchange::newexportdb(false, path, QStringLiteral("merge"), today, today, QString());
    Db::Connection& out = *made;
    QStringList columns;
    QStringList marks;
    for (const QString& column : records.columns) {
        columns << Db::quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    out.execNative(QStringLiteral("create table \"merge\" (%1)").arg(columns.join(u',')));
    const QString insert = QStringLiteral("insert into \"merge\" (%1) values (%2)")
                               .arg(columns.join(u','), marks.join(u','));
    out.beginTrans();
    for (const QVariantList& row : std::as_const(records.rows)) {
        QVariantList values = row;
        for (int c = 0; c < values.size(); ++c)
            if (dateColumns.value(c) && !values[c].isNull())
                values[c] = Merge::mergeValueText(values[c]);
        out.execNative(insert, values);
    }
    out.commitTrans();
    return records;
}

// A name of its own beside documents of earlier merges, which may still be open.
QString mergeNewDocumentPath(const QString& reportName)
{
    QString base = reportName.trimmed();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        base.replace(c, QLatin1Char('-'));
    if (base.isEmpty())
        base = QStringLiteral("Merge");
    base += QLatin1Char(' ') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QDir folder(mergedDocumentsFolder());
    QString path = folder.filePath(base + QStringLiteral(".rtf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral(" (%1).rtf").arg(n));
    return path;
}

void mergeToNewDocument(const QString& reportName, const QByteArray& rtf)
{
    if (!QDir().mkpath(mergedDocumentsFolder()))
        throw talvora::Error(QStringLiteral("The folder %1 could not be made.")
                                 .arg(QDir::toNativeSeparators(mergedDocumentsFolder())));
    const QString path = mergeNewDocumentPath(reportName);
    QFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        PrivateFile::restrict(file);
    if (!opened || file.write(rtf) != rtf.size() || !file.flush())
        throw talvora::Error(QStringLiteral("The merged document %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw talvora::Error(QStringLiteral("The merged document was written to %1, but no "
                                            "program on this computer opens it. Open it with "
                                            "your word processor.")
                                 .arg(QDir::toNativeSeparators(path)));
}

// The report's printer stored for this computer and user while it is still there, else the
// default printer.
Report::PageSetup mergePrinterPage(const QString& key)
{
    Report::PageSetup page;
    cPrinterSettings stored;
    stored.initialize(key, Routines::gUser(), QHostInfo::localHostName());
    if (stored.valid() && ReportPrinter::exists(stored.DeviceName)) {
        page.printer = stored.DeviceName;
        page.orientation = QPageLayout::Orientation(stored.PaperOrientation);
        page.paper = QPageSize::PageSizeId(stored.PaperSize);
        page.paperSource = int(stored.PaperSource);
        page.duplex = int(stored.PrinterDuplex);
    }
    return page;
}

// Every record's copy in one print job, each starting on a page of its own.
void mergeToPrinter(const QString& key, const QString& reportName, const Merge::MergeOutput& merged)
{
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::setUpPrinter(printer, ReportPrinter::choiceOf(mergePrinterPage(key)));
    printer.setDocName(reportName);
    QPainter painter;
    if (!painter.begin(&printer))
        throw talvora::Error(QStringLiteral("The printer %1 could not start printing.")
                                 .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                      : printer.printerName()));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    bool first = true;
    for (const std::unique_ptr<QTextDocument>& document : merged.documents) {
        // The template's footer stands at the foot of every page, below the body's room.
        QTextDocument* footer = Merge::rtfFooter(*document);
        qreal footerHeight = 0;
        if (footer) {
            footer->documentLayout()->setPaintDevice(&printer);
            footer->setPageSize(QSizeF(page.width(), page.height()));
            footerHeight = qMin(footer->size().height(), page.height() / 2);
        }
        const QSizeF body(page.width(), page.height() - footerHeight);
        document->documentLayout()->setPaintDevice(&printer);
        document->setPageSize(body);
        for (int p = 0; p < document->pageCount(); ++p) {
            if (!first)
                printer.newPage();
            first = false;
            painter.save();
            painter.translate(0, -p * body.height());
            document->drawContents(&painter,
                                   QRectF(0, p * body.height(), body.width(), body.height()));
            painter.restore();
            if (footer) {
                painter.save();
                painter.translate(0, page.height() - footerHeight);
                footer->drawContents(&painter, QRectF(0, 0, page.width(), footerHeight));
                painter.restore();
            }
        }
    }
    painter.end();
}

} // namespace

QString mergeDatabasePath()
{
    return HomeFolder::filePath(QStringLiteral("mergedata.db"));
}

QString mergedDocumentsFolder()
{
    return HomeFolder::filePath(QStringLiteral("Merged Documents"));
}

void runmerge(const QString& key, const QString& name, const QString& templatePath,
              const QString& sql, bool directPrint, const QVariant& email)
{
    std::unique_ptr<frmProgress> progress;
    const auto step = [&](int value, const QString& message) {
        if (progress)
            progress->nextstep(value, message);
    };
    if (!directPrint) {
        progress = std::make_unique<frmProgress>();
        progress->setWindowTitle(QStringLiteral("Mail Merge"));
        progress->pb()->setRange(0, 4);
        progress->show();
        step(0, QStringLiteral("Extracting Student Data..."));
    }
    try {
        const Merge::MergeRecords records = mergeMakeDatabase(sql);
        step(1, QStringLiteral("Loading template ") + QFileInfo(templatePath).fileName() +
                    QStringLiteral("..."));
        const Merge::RtfTemplate rtfTemplate = Merge::RtfTemplate::readFile(templatePath);
        step(2, QStringLiteral("Connecting data source..."));
        step(3, QStringLiteral("Performing Merge..."));
        if (records.rows.isEmpty()) {
            progress.reset();
            Dialogs::ask({QStringLiteral("No data"),
                          QStringLiteral("Unable to run the merge as there were no records "
                                         "selected by your report."),
                          Dialogs::Icon::Critical, Dialogs::Ok});
            return;
        }
        if (!email.isNull()) {
            const MailMergeTally tally =
                mergeToEmail(name, rtfTemplate, records, emailfield(email.toString()));
            step(4, QStringLiteral("Completed"));
            progress.reset();
            if (!tally.cancelled)
                Dialogs::inform(QStringLiteral("Mail Merge"), mailMergeSummary(tally));
            return;
        }
        const Merge::MergeOutput merged = Merge::mergeTemplate(rtfTemplate, records);
        if (directPrint)
            mergeToPrinter(key, name, merged);
        else
            mergeToNewDocument(name, merged.rtf);
        step(4, QStringLiteral("Completed"));
    } catch (const talvora::Error& e) {
        progress.reset();
        qCWarning(lcReports).noquote()
            << "the mail merge of report" << key << "failed: error" << e.code() << e.message();
        Dialogs::ask({QStringLiteral("Word Mail Merge Error"),
                      QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        if (dynamic_cast<const MailServerFailure*>(&e))
            offerMailServerSettings(e.message());
    }
}

} // namespace reporting
