// Saving a report: its template's place checked, then the report row and its extracts written
// in one transaction, or nothing at all.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/ReportTemplates.h"
#include "reports/modsqlBuildQuery.h"
#include "reports/ui/frmReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

bool frmReport::checkedSave()
{
    if (!panelComplete())
        return false;
    QString file = txtfile->text();
    if (!ReportTemplates::checkFileLocation(file))
        return false;
    txtfile->setText(file);
    return saveReport();
}

bool frmReport::saveReport()
{
    if (!panelComplete())
        return false;
    try {
        qpanel->BuildQuery();
        setSqlText(qpanel->SQL());
    } catch (const std::exception& e) {
        // buildquery shows what is wrong on the Results page.
        qCInfo(lcReportWindow) << "the query panel wrote no SQL:" << e.what();
    }
    if (!modsql::buildquery(txtsql->toPlainText(), *this, previewRows())) {
        refreshCaption();
        tabs->setCurrentIndex(1);
        return false;
    }
    if (QTreeWidgetItem* row = tlsttables->currentItem()) {
        int index = row->data(0, ExtractIdRole).toInt();
        m_tables->queryUpdate(index, "-", "-", txtsql->toPlainText(), qpanel->SaveQueryToString());
    }
    refreshCaption();
    // An extract never built is not written.
    for (int i = 1; i <= m_tables->numtables(); ++i) {
        if (unbuilt(*m_tables->table(i)))
            m_tables->queryDelete(i);
    }
    const bool newReport = reportkey.isEmpty();
    const QString email =
        cmbemail->currentIndex() >= 0 ? cmbemail->currentData().toString() : QString();
    const QVariant emailValue = email.isEmpty() ? QVariant() : QVariant(email);
    const QString keptReportk = m_tables->reportk();
    try {
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        QString key = reportkey;
        if (newReport) {
            key = DBCalls::insertkeyed(QStringLiteral("insert into reports (db) values (?)"),
                                       {DBCalls::gDB()}, QStringLiteral("reports"), false);
            if (key.isEmpty())
                throw Db::DbError(QStringLiteral("The report could not be added."));
        }
        Db::updateRecord(
            conn,
            QStringLiteral("update reports set name=?, file=?, prompt=?, email=?, updated=now()"
                           "%1%2 where k=?")
                .arg(parentk.isEmpty() ? QString() : QStringLiteral(", parent=?"),
                     m_clearImported ? QStringLiteral(", imported=false") : QString()),
            parentk.isEmpty() ? QVariantList{txtname->text(), txtfile->text(),
                                             chkprompt->isChecked(), emailValue, key}
                              : QVariantList{txtname->text(), txtfile->text(),
                                             chkprompt->isChecked(), emailValue, parentk, key},
            QStringLiteral("report"));
        m_tables->setReportk(key);
        m_tables->commit(newReport);
        tx.commit();
        reportkey = key;
    } catch (const talvora::Error& error) {
        m_tables->setReportk(keptReportk);
        qCWarning(lcReportWindow) << "report not saved:" << error.code() << error.message();
        Dialogs::inform(QStringLiteral("Query Build Error (%1)").arg(error.code()), error.message(),
                        Dialogs::Icon::Critical);
        refreshCaption();
        return false;
    }
    m_changed = false;
    m_clearImported = false;
    refreshCaption();
    // An open library shows the report as saved; the save stands even when that fails.
    WindowFactory::broadcastPastErrors<ReportLibraryListener>(
        lcReportWindow(), "refilling the report library",
        [](ReportLibraryListener& library) { library.refill_reports(); });
    return true;
}
