// The template file box: picked, dropped, opened, or a new template made when it is blank.
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "reports/ReportTemplates.h"
#include "reports/ui/dlgCreateReportTemplate.h"
#include "reports/ui/frmReport.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>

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
    dlgCreateReportTemplate create(this);
    create.exec();
}
