/*
 * Runs a mail merge from extract to output. runmerge first copies the extract's rows into a new
 * merge database and keeps them in memory, then reads the template, and hands both to one of three
 * outputs: e-mail, the printer or a new RTF document. The output steps work from the rows in
 * memory, not from the database file. Failures travel as talvora::Error up to runmerge, which
 * closes the progress window and shows them in one place.
 */
#include "reports/ui/MailMerge.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/HomeFolder.h"
#include "core/RoutinesUser.h"
#include "core/ui/frmProgress.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/PrivateFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/JetFormat.h"
#include "platform/db/ReadOnlyQuery.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/merge/MergePages.h"
#include "platform/merge/MergeRecords.h"
#include "platform/merge/RtfMerge.h"
#include "platform/merge/RtfTemplate.h"
#include "platform/report/PageSetup.h"
#include "reports/DataExchange.h"
#include "reports/ExtractWriters.h"
#include "reports/reporting.h"
#include "reports/ui/MailMergeEmail.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/cPrinterSettings.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>
#include <QUrl>
#include <memory>

namespace reporting {
namespace {

// Removes what is left of a merge database that was not put in place.
struct MergePartial
{
    // A copy of the partial file's path, so the clean-up does not depend on what happens to the
    // caller's string.
    QString path;
    ~MergePartial()
    {
        // The empty suffix stands for the database itself and the other for its rollback journal.
        // QFile::remove merely returns false for a file that is not there, so this also runs
        // harmlessly after a merge that succeeded.
        for (const char* suffix : {"", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    }
};

// Table `merge` of a fresh output database holds the extract's rows, dates as short dates; the
// extract only reads. The rows come back with dates as dates, for the fields to show as they ask.
Merge::MergeRecords mergeMakeDatabase(const QString& sql)
{
    Merge::MergeRecords records;
    QList<bool> dateColumns;
    {
        // The inner block ends the reading recordset before the output database is made; only the
        // rows and the date flags outlive it.
        auto rows = Db::openReadOnly(DBCalls::gConn(), sql);
        ExtractWriters::ExtractTable table =
            ExtractWriters::readExtract(QStringLiteral("merge"), *rows);
        records.columns = table.columns;
        dateColumns = table.dateColumns;
        for (QVariantList& row : table.rows) {
            for (int c = 0; c < row.size(); ++c) {
                // A value in a date column is converted only when it reads as a number. Null or
                // other text stays as it came, so a column with mixed content loses nothing.
                bool isNumber = false;
                const double serial = row[c].toDouble(&isNumber);
                if (dateColumns.value(c) && !row[c].isNull() && isNumber)
                    row[c] = Db::fromSerial(serial);
            }
            records.rows << row;
        }
    }
    // Made beside the merge database and put in its place when whole: a merge that fails on the
    // way leaves the last one as it was and no half-filled file.
    const QString target = mergeDatabasePath();
    QString path = target + QStringLiteral(".partial");
    // Declared before the connection below, and so destroyed after it: when an exception leaves
    // this function, the database is closed first and its files are removed afterwards.
    const MergePartial partial{path};
    const QString today = Db::jetFormat(Clock::today(), QStringLiteral("Short Date")).toString();
    std::unique_ptr<Db::Connection> made =
        DataExchange::newexportdb(false, path, QStringLiteral("merge"), today, today, QString());
    Db::Connection& out = *made;
    QStringList columns;
    // One placeholder for each column, in the same order as the names: three columns give "?,?,?",
    // and the values of a row are bound by position.
    QStringList marks;
    for (const QString& column : records.columns) {
        columns << Db::quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    out.execNative(QStringLiteral("create table \"merge\" (%1)").arg(columns.join(u',')));
    const QString insert = QStringLiteral("insert into \"merge\" (%1) values (%2)")
                               .arg(columns.join(u','), marks.join(u','));
    // One transaction holds all the inserts, which spares a commit for each row. The commit must
    // come before the connection is closed below.
    out.beginTrans();
    for (const QVariantList& row : std::as_const(records.rows)) {
        // Works on a copy, because the records returned to the caller must keep real dates for the
        // template's fields to format; only the database gets them as text.
        QVariantList values = row;
        for (int c = 0; c < values.size(); ++c)
            if (dateColumns.value(c) && !values[c].isNull())
                values[c] = Merge::mergeValueText(values[c]);
        out.execNative(insert, values);
    }
    out.commitTrans();
    // The connection has to be closed before the file is put in place, so that everything is
    // written out and no handle is left on the partial name.
    made.reset();
    // Side files left by the previous merge database belong to its old content. SQLite would look
    // for them by name beside the new file, so they go before the replacement.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
    DataExchange::replacefile(path, target);
    return records;
}

// A name of its own beside documents of earlier merges, which may still be open.
QString mergeNewDocumentPath(const QString& reportName)
{
    // Characters that file systems reserve become hyphens, so a report named "Fees 1/2" gives a
    // base of "Fees 1-2" and not a folder "Fees 1". A blank name falls back to "Merge".
    QString base = reportName.trimmed();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        base.replace(c, QLatin1Char('-'));
    if (base.isEmpty())
        base = QStringLiteral("Merge");
    base += QLatin1Char(' ') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QDir folder(mergedDocumentsFolder());
    QString path = folder.filePath(base + QStringLiteral(".rtf"));
    // The time in the name goes down to seconds, so a clash needs a second merge of the same
    // report within one second. That one gets " (2)", the next " (3)".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral(" (%1).rtf").arg(n));
    return path;
}

// The document written, and whether a program of the desktop took it to open.
struct MergedDocument
{
    QString path;
    bool opened = false;
};

MergedDocument mergeToNewDocument(const QString& reportName, const QByteArray& rtf)
{
    if (!QDir().mkpath(mergedDocumentsFolder()))
        throw talvora::Error(QStringLiteral("The folder %1 could not be made.")
                                 .arg(QDir::toNativeSeparators(mergedDocumentsFolder())));
    const QString path = mergeNewDocumentPath(reportName);
    // Written beside its name and put there whole, so a full disk leaves no half a letter.
    QSaveFile file(path);
    // The file's access is restricted before the first byte is written, since the letters hold
    // members' data.
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        PrivateFile::restrict(file);
    // The order matters: the test stops at the first failure, so nothing is written to an unopened
    // file, and commit, which puts the file under its final name, runs only after every byte was
    // accepted.
    if (!opened || file.write(rtf) != rtf.size() || !file.commit())
        throw talvora::Error(QStringLiteral("The merged document %1 could not be written (%2). "
                                            "Check that the disk has room and that you may "
                                            "write to the folder, then run the merge again.")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    // A false answer from the desktop is passed on and not thrown, as the document already exists
    // by now.
    return {path, QDesktopServices::openUrl(QUrl::fromLocalFile(path))};
}

// The merge is done; only the desktop could not show its document, so the user is told where
// it is, not that the merge failed.
void mergeTellWhereWritten(const QString& path)
{
    qCInfo(lcReports).noquote()
        << "the merged document was written; no program of the desktop opened it";
    Dialogs::inform(QStringLiteral("Mail Merge"),
                    QStringLiteral("The merged document was written to %1.\n\nNo program on this "
                                   "computer opens RTF documents: open it with your word "
                                   "processor.")
                        .arg(QDir::toNativeSeparators(path)));
}

// The report's printer stored for this computer and user while it is still there, else the
// default printer.
Report::PageSetup mergePrinterPage(const QString& key)
{
    // Stays at its defaults unless a stored printer is found. The settings are taken over
    // together, so paper or duplex of a printer that has gone is not applied to another one.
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

// Every record's copy in one print job, each starting on a page of its own, with the template's
// header and footer on each page.
void mergeToPrinter(const QString& key, const QString& reportName, const Merge::MergeOutput& merged)
{
    // The lambda reports trouble by throwing, which abandons the job and reaches the error dialog
    // in runmerge. Starting, painting and finishing are tested separately, so the message tells
    // how far the job got.
    ReportPrinter::printOn(
        ReportPrinter::choiceOf(mergePrinterPage(key)), reportName, [&](QPagedPaintDevice& device) {
            QPainter painter;
            if (!painter.begin(&device))
                throw talvora::Error(
                    QStringLiteral("The printer could not start printing the merge %1.")
                        .arg(reportName));
            if (!Merge::paintCopies(painter, device, merged.documents))
                throw talvora::Error(QStringLiteral("The printer stopped printing the merge %1 "
                                                    "before its last page.")
                                         .arg(reportName));
            // Ended explicitly, as the painter's destructor could not report that the last of the
            // output failed.
            if (!painter.end())
                throw talvora::Error(
                    QStringLiteral("The merge %1 could not be finished on the printer.")
                        .arg(reportName));
        });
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
    // Stays null when printing directly; step then does nothing, so the code below can report
    // progress without asking which case it is in.
    std::unique_ptr<frmProgress> progress;
    const auto step = [&](int value, const QString& message) {
        if (progress)
            progress->nextstep(value, message);
    };
    if (!directPrint) {
        progress = std::make_unique<frmProgress>();
        progress->setWindowTitle(QStringLiteral("Mail Merge"));
        progress->setWindowModality(Qt::ApplicationModal);
        // The range matches the values passed to step, from 0 for the extract to 4 for completed.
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
        // Tested only after the template was read, so a template that cannot be read is reported
        // even when the extract is empty. The merge database has already been replaced by then,
        // with a table without rows.
        if (records.rows.isEmpty()) {
            // The progress window is application modal, so it is closed before any message is
            // shown; the same holds for the other resets below.
            progress.reset();
            Dialogs::ask({QStringLiteral("No data"),
                          QStringLiteral("Unable to run the merge as there were no records "
                                         "selected by your report."),
                          Dialogs::Icon::Critical, Dialogs::Ok});
            return;
        }
        // Tested before directPrint, which is why an e-mail field decides the destination in both
        // cases. "Members.[email]" becomes the column name "Member_Email"; any other field becomes
        // an empty name, which mergeToEmail rejects with an error.
        if (!email.isNull()) {
            const MailMergeTally tally =
                mergeToEmail(name, rtfTemplate, records, emailfield(email.toString()));
            step(4, QStringLiteral("Completed"));
            progress.reset();
            // A cancelled settings dialog ends the merge silently, since the user already knows
            // that nothing was sent.
            if (!tally.cancelled)
                Dialogs::inform(QStringLiteral("Mail Merge"), mailMergeSummary(tally));
            return;
        }
        const Merge::MergeOutput merged = Merge::mergeTemplate(rtfTemplate, records);
        // Filled only on the document path. When printing it stays empty, hence the directPrint
        // test before opened is looked at below.
        MergedDocument document;
        if (directPrint)
            mergeToPrinter(key, name, merged);
        else
            document = mergeToNewDocument(name, merged.rtf);
        step(4, QStringLiteral("Completed"));
        if (!directPrint && !document.opened) {
            progress.reset();
            mergeTellWhereWritten(document.path);
        }
    } catch (const talvora::Error& e) {
        progress.reset();
        qCWarning(lcReports).noquote()
            << "the mail merge of report" << key << "failed: error" << e.code() << e.message();
        Dialogs::ask({QStringLiteral("Word Mail Merge Error"),
                      QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        // The settings are offered after the error was acknowledged, and only for failures that
        // other settings could cure. The type survives because the error is caught by reference.
        if (dynamic_cast<const MailServerFailure*>(&e))
            offerMailServerSettings(e.message());
    }
}

} // namespace reporting
