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
#include "platform/db/Connection.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Recordset.h"
#include "platform/merge/MergeRecords.h"
#include "platform/merge/RtfMerge.h"
#include "platform/merge/RtfTemplate.h"
#include "platform/report/PageSetup.h"
#include "reports/DataExchange.h"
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

QString mergeQuoted(const QString& identifier)
{
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Table `merge` of a fresh output database holds the extract's rows; the extract only reads.
void mergeMakeDatabase(const QString& sql)
{
    QString path = mergeDatabasePath();
    QFile::remove(path); // a database still in use elsewhere is written over below
    auto rows = Db::openReadOnly(DBCalls::gConn(), sql);
    const QString today = QLocale().toString(Clock::today(), QLocale::ShortFormat);
    const std::unique_ptr<Db::Connection> made =
        DataExchange::newexportdb(false, path, QStringLiteral("merge"), today, today, QString());
    Db::Connection& out = *made;
    out.execNative(QStringLiteral("drop table if exists \"merge\""));
    QStringList columns;
    QStringList marks;
    for (int i = 0; i < rows->fieldCount(); ++i) {
        columns << mergeQuoted(rows->field(i).name);
        marks << QStringLiteral("?");
    }
    out.execNative(QStringLiteral("create table \"merge\" (%1)").arg(columns.join(u',')));
    const QString insert = QStringLiteral("insert into \"merge\" (%1) values (%2)")
                               .arg(columns.join(u','), marks.join(u','));
    out.beginTrans();
    for (; !rows->eof(); rows->moveNext()) {
        QVariantList values;
        for (int i = 0; i < rows->fieldCount(); ++i)
            values << rows->value(i);
        out.execNative(insert, values);
    }
    out.commitTrans();
}

Merge::MergeRecords mergeReadBack()
{
    Db::Connection source;
    source.open(mergeDatabasePath(), false);
    auto rows = source.openRecordset(QStringLiteral("select * from [merge]"));
    return Merge::MergeRecords::fromRecordset(*rows);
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
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.flush())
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
        document->documentLayout()->setPaintDevice(&printer);
        document->setPageSize(page.size());
        for (int p = 0; p < document->pageCount(); ++p) {
            if (!first)
                printer.newPage();
            first = false;
            painter.save();
            painter.translate(0, -p * page.height());
            document->drawContents(&painter,
                                   QRectF(0, p * page.height(), page.width(), page.height()));
            painter.restore();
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
        mergeMakeDatabase(sql);
        step(1, QStringLiteral("Loading template ") + QFileInfo(templatePath).fileName() +
                    QStringLiteral("..."));
        const Merge::RtfTemplate rtfTemplate = Merge::RtfTemplate::readFile(templatePath);
        step(2, QStringLiteral("Connecting data source..."));
        const Merge::MergeRecords records = mergeReadBack();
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
