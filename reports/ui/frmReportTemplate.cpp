// The template file box: picked, dropped, opened, or a new template made when it is blank.
#include "core/Dialogs.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "platform/base/Error.h"
#include "platform/merge/RtfTemplate.h"
#include "platform/querypanel/QueryModel.h"
#include "platform/querypanel/QueryModelFile.h"
#include "platform/report/Report.h"
#include "reports/ExtractColumns.h"
#include "reports/ListTemplate.h"
#include "reports/QueryModelInstall.h"
#include "reports/ReportTemplates.h"
#include "reports/TemplateExtracts.h"
#include "reports/cReportTables.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/dlgCreateReportTemplate.h"
#include "reports/ui/frmReport.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QTreeWidget>
#include <utility>

// Takes over drags and drops on the template box. Returning true keeps them from the line edit,
// which would otherwise insert the dropped address as text; the rest goes on to QWidget.
bool frmReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtfile &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // Serves both event types, as QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (ReportTemplates::isTemplateDrop(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (watched == txtfile && event->type() == QEvent::Drop) {
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the first dropped file as the template, then makes the extracts its layout lacks.
// eventFilter() sends drops on the template box here.
void frmReport::dropEvent(QDropEvent* event)
{
    if (!ReportTemplates::isTemplateDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    EventGuard::run(lcReportWindow(), [&] {
        QString file = event->mimeData()->urls().first().toLocalFile();
        const QString folder = ReportTemplates::reportsFolder();
        // A template under the reports folder is kept relative to it: with the folder
        // "C:/Reports/", "C:/Reports/sales.rpt" becomes "sales.rpt". One from elsewhere keeps its
        // full path. fitExtractsToLayout() joins the folder and the name again without adding a
        // separator.
        if (file.startsWith(folder, Qt::CaseInsensitive))
            file = file.mid(folder.size());
        txtfile->setText(file);
        markChanged();
        fitExtractsToLayout();
    });
    event->acceptProposedAction();
}

void frmReport::pickFile()
{
    const QString folder = ReportTemplates::reportsFolder();
    const QString chosen = Dialogs::provider().openFile(
        {QStringLiteral("Select a report file"), folder,
         QStringLiteral("Report and Mail Merge Files (*.rpt *.doc *.rtf)"), txtfile->text()});
    // A cancelled dialog leaves the box and the extracts alone.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // absolutePath() has no slash at its end. Without this one, a file lying directly in the
    // reports folder would not match a folder name that ends in a slash.
    const QString dir = info.absolutePath() + QLatin1Char('/');
    txtfile->setText(dir.startsWith(folder, Qt::CaseInsensitive)
                         ? ReportTemplates::relativeToReports(dir, info.fileName())
                         : chosen);
    markChanged();
    fitExtractsToLayout();
}

// Counts the rows of the list, not numtables(), whose entries can include deleted extracts.
int frmReport::liveExtracts() const
{
    return tlsttables->topLevelItemCount();
}

// Finds a row nobody has worked on: not deleted, never built, without a saved query ("-" counts as
// none) and still called "New Extract". One that was merely renamed is left alone. Null when there
// is none.
QTreeWidgetItem* frmReport::untouchedExtract() const
{
    for (int r = 0; r < tlsttables->topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = tlsttables->topLevelItem(r);
        const cReportTableType* extract = m_tables->table(row->data(0, ExtractIdRole).toInt());
        if (extract && !extract->deleted && unbuilt(*extract) &&
            (!holdsText(extract->querydef) || extract->querydef == QStringLiteral("-")) &&
            extract->tablename == QStringLiteral("New Extract"))
            return row;
    }
    return nullptr;
}

// Makes the extracts that the chosen template reads and the report lacks. Only the editor does
// this, and only for .rpt and .rtf files. Nothing in the list changes until the template and the
// query model have both been read, so a failure there leaves the report as it was.
void frmReport::fitExtractsToLayout()
{
    const QString file = txtfile->text().trimmed();
    const bool layout = file.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive);
    const bool letter = file.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
    if (!m_editor || (!layout && !letter))
        return;
    const QString path =
        QFileInfo(file).isAbsolute() ? file : ReportTemplates::reportsFolder() + file;
    QList<TemplateExtracts::Needed> lacking;
    QueryPanel::QueryModel model;
    try {
        // A layout is matched against all the report's extracts. A letter needs just one, so it
        // asks only while the list is empty or still has an untouched row; otherwise lacking stays
        // empty.
        if (layout)
            lacking = TemplateExtracts::missing(
                TemplateExtracts::needed(Report::Report::open(path)), *m_tables);
        else if (liveExtracts() == 0 || untouchedExtract())
            // A merge reads the report's first extract, whatever its name.
            lacking << TemplateExtracts::mergeNeed(QFileInfo(file).completeBaseName(),
                                                   Merge::RtfTemplate::readFile(path).fieldNames());
        if (lacking.isEmpty())
            return;
        // Loaded only once something is known to be lacking, so a template that already fits does
        // not need the model.
        model = QueryPanel::QueryModelFile::load(QueryModelInstall::modelPath());
    } catch (const talvora::Error& e) {
        // A layout that cannot be read is told when the report is run.
        qCInfo(lcReportWindow).noquote() << "no extracts made for the layout:" << e.message();
        return;
    }
    // A new report's first extract, never built, is taken for the first one made.
    QTreeWidgetItem* untouched = untouchedExtract();
    // The row to show at the end. When it is already current, setCurrentItem() would signal no
    // change, so it is then loaded directly.
    QTreeWidgetItem* first = nullptr;
    for (const TemplateExtracts::Needed& need : lacking) {
        std::optional<TemplateExtracts::Made> made;
        // Caught for each extract separately, so one that the model cannot supply does not hold
        // back the others.
        try {
            made = TemplateExtracts::made(model, need);
        } catch (const talvora::Error& e) {
            qCInfo(lcReportWindow).noquote()
                << "extract" << need.location << "not made:" << e.message();
        }
        if (!made)
            continue; // the run says what it lacks
        // Hands out the untouched row once and null from then on. If two extracts are lacking, the
        // first takes over that row and the second starts from -1 and gets a row of its own. An
        // extract that could not be made has already been skipped, so it does not use the row up.
        QTreeWidgetItem* row = std::exchange(untouched, nullptr);
        int index = row ? row->data(0, ExtractIdRole).toInt() : -1;
        m_tables->queryUpdate(index, QStringLiteral("-"), need.location, made->sql, made->querydef);
        if (row) {
            // Setting the text makes the tree signal an edited item; m_loading marks it as the
            // program's doing. The former value is put back, not simply false, in case a load was
            // already under way.
            const bool wasLoading = std::exchange(m_loading, true);
            row->setText(0, need.location);
            m_loading = wasLoading;
        } else {
            row = addExtractRow(need.location, index);
        }
        if (!first)
            first = row;
    }
    // Nothing could be made, so the report is not marked as changed.
    if (!first)
        return;
    markChanged();
    // The first one made is shown on the Data Selection page, to be narrowed there.
    if (tlsttables->currentItem() == first)
        loadExtract(first);
    else
        tlsttables->setCurrentItem(first);
}

// Opens the template named in the box, or offers to create one when the box is blank. The dialog
// runs modally within this call and makes the list layout through the callback, whose result says
// whether one was made.
void frmReport::editFile()
{
    if (holdsText(txtfile->text())) {
        ReportTemplates::openTemplate(txtfile->text().trimmed());
        return;
    }
    dlgCreateReportTemplate create(this, [this] { return makeListTemplate(); });
    create.exec();
}

// Lays out a list from the report's built extracts, writes it as a new file in the reports folder,
// puts its name in the box and previews it. False, after a message, when there is nothing to lay
// out or a step fails. The report itself is only marked as changed, not saved.
bool frmReport::makeListTemplate()
{
    // The extracts as they stand in the window, each parameter answered by this window.
    auto extracts = std::make_shared<cReportTables>();
    for (int i = 1; i <= m_tables->numtables(); ++i) {
        const cReportTableType& extract = *m_tables->table(i);
        if (extract.deleted || unbuilt(extract))
            continue;
        // Starting from -1 adds a new entry to the copy. Working on a copy keeps the answers put
        // into the SQL below out of m_tables, which a later save writes.
        int index = -1;
        extracts->queryUpdate(index, extract.k, extract.tablename, extract.sql, extract.querydef);
    }
    // Also serves as the basis of the file name and as the title of the messages and the preview,
    // so it must not be blank.
    const QString title = txtname->text().trimmed().isEmpty() ? QStringLiteral("New report")
                                                              : txtname->text().trimmed();
    if (extracts->numtables() == 0) {
        Dialogs::inform(title,
                        QStringLiteral("The report has no data extract to lay out yet. Choose "
                                       "the fields of one on the Data Selection page first."),
                        Dialogs::Icon::Information);
        return false;
    }
    QString path;
    try {
        BusyPointer busy;
        // The parameters must be answered before the recordsets are opened, since the SQL is run
        // with the answers in it.
        extracts->doSQLSubst(*this, title);
        extracts->openrecordsets();
        const QByteArray layout = ListTemplate::write(title, ListTemplate::extractsOf(*extracts),
                                                      ExtractColumns::kinds());
        const QString folder = ReportTemplates::reportsFolder();
        QDir().mkpath(folder);
        // Asks for a name not yet taken in the folder, so that a second report with the same title
        // does not replace the first one's layout.
        const QString name = ListTemplate::freeFileName(folder, title);
        path = folder + name;
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a short
        // write or a full disk leaves no half-written layout under this name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(layout) != layout.size() ||
            !file.commit())
            throw talvora::Error(QStringLiteral("The layout %1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
        // The bare name is enough, as the file lies in the reports folder. The box is filled only
        // after the write succeeded, so it does not name a file that was never made. The extracts
        // need no fitting, because the layout was drawn from them.
        txtfile->setText(name);
        markChanged();
    } catch (const talvora::Error& e) {
        qCWarning(lcReportWindow).noquote() << "no list layout made:" << e.message();
        Dialogs::inform(title, QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                        Dialogs::Icon::Critical);
        return false;
    }
    // Runs after the busy pointer has gone. The preview gets the full path and the copied
    // extracts, so it also works for a report not yet saved.
    reporting::previewreport(reportkey, title, path, extracts, false, QString());
    return true;
}
