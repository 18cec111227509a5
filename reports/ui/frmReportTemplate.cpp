// The template file box: picked, dropped, opened, or a new template made when it is blank.
#include "core/Dialogs.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "platform/base/Error.h"
#include "reports/ExtractColumns.h"
#include "reports/ListTemplate.h"
#include "reports/ReportTemplates.h"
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

bool frmReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtfile &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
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

void frmReport::dropEvent(QDropEvent* event)
{
    if (!ReportTemplates::isTemplateDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    EventGuard::run(lcReportWindow(), [&] {
        QString file = event->mimeData()->urls().first().toLocalFile();
        const QString folder = ReportTemplates::reportsFolder();
        if (file.startsWith(folder, Qt::CaseInsensitive))
            file = file.mid(folder.size());
        txtfile->setText(file);
        markChanged();
    });
    event->acceptProposedAction();
}

void frmReport::pickFile()
{
    const QString folder = ReportTemplates::reportsFolder();
    const QString chosen = Dialogs::provider().openFile(
        {QStringLiteral("Select a report file"), folder,
         QStringLiteral("Report and Mail Merge Files (*.rpt *.doc *.rtf)"), txtfile->text()});
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const QString dir = info.absolutePath() + QLatin1Char('/');
    txtfile->setText(dir.startsWith(folder, Qt::CaseInsensitive)
                         ? ReportTemplates::relativeToReports(dir, info.fileName())
                         : chosen);
    markChanged();
}

void frmReport::editFile()
{
    if (holdsText(txtfile->text())) {
        ReportTemplates::openTemplate(txtfile->text().trimmed());
        return;
    }
    dlgCreateReportTemplate create(this, [this] { return makeListTemplate(); });
    create.exec();
}

bool frmReport::makeListTemplate()
{
    // The extracts as they stand in the window, each parameter answered by this window.
    auto extracts = std::make_shared<cReportTables>();
    for (int i = 1; i <= m_tables->numtables(); ++i) {
        const cReportTableType& extract = *m_tables->table(i);
        if (extract.deleted || unbuilt(extract))
            continue;
        int index = -1;
        extracts->queryUpdate(index, extract.k, extract.tablename, extract.sql, extract.querydef);
    }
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
        extracts->doSQLSubst(*this, title);
        extracts->openrecordsets();
        const QByteArray layout = ListTemplate::write(title, ListTemplate::extractsOf(*extracts),
                                                      ExtractColumns::kinds());
        const QString folder = ReportTemplates::reportsFolder();
        QDir().mkpath(folder);
        const QString name = ListTemplate::freeFileName(folder, title);
        path = folder + name;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(layout) != layout.size() ||
            !file.commit())
            throw talvora::Error(QStringLiteral("The layout %1 could not be written: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
        txtfile->setText(name);
        markChanged();
    } catch (const talvora::Error& e) {
        qCWarning(lcReportWindow).noquote() << "no list layout made:" << e.message();
        Dialogs::inform(title, QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                        Dialogs::Icon::Critical);
        return false;
    }
    reporting::previewreport(reportkey, title, path, extracts, false, QString());
    return true;
}
