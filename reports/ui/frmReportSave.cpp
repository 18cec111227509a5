// Saving a report: its template's place checked, then the report row and its extracts written
// in one transaction, or nothing at all.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/AfterSave.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "platform/db/ChangedFields.h"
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
#include <utility>
#include <vector>

namespace {

// The report's own fields as the Jet SQL and the window name them, in reportValues()' order.
const std::pair<QString, QString> kReportFields[] = {
    {QStringLiteral("name"), QStringLiteral("Report Name")},
    {QStringLiteral("[file]"), QStringLiteral("Template")},
    {QStringLiteral("prompt"), QStringLiteral("Prompt")},
    {QStringLiteral("email"), QStringLiteral("E-mail")}};

// Names one row of the reports table by its key column k, for the stored-field reads and for
// updateEdited(). The reads pass an empty name; the save passes the report's name as last shown.
Db::EditedRecord storedReport(const QString& key, const QString& name)
{
    return {QStringLiteral("reports"), QStringLiteral("k"), key, QStringLiteral("report"), name};
}

// The columns in kReportFields' order. The reads, reportValues() and the save pair their values by
// position alone, so a field added to one list must go at the same place in the others.
QStringList reportColumns()
{
    QStringList columns;
    for (const auto& field : kReportFields)
        columns << field.first;
    return columns;
}

} // namespace

// The fields as the window has them now. No chosen destination gives a null value, not an empty
// string, just as the insert path of saveReport() writes it.
QVariantList frmReport::reportValues() const
{
    const QString email =
        cmbemail->currentIndex() >= 0 ? cmbemail->currentData().toString() : QString();
    return {txtname->text(), txtfile->text(), chkprompt->isChecked(),
            email.isEmpty() ? QVariant() : QVariant(email)};
}

// Keeps two pictures of the same moment: the values as the database holds them, and as the widgets
// render them. They can differ in form, since prompt is read as a number but shown as a bool. The
// save tells an edit by the shown value and guards the update with the read one, so both must be
// taken together, while the widgets still show what is stored.
void frmReport::rememberStoredReport()
{
    m_reportRead = Db::storedFields(DBCalls::gConn(), storedReport(reportkey, {}), reportColumns());
    m_reportShown = reportValues();
}

// Replaces what was typed with the stored fields, after another writer got there first.
void frmReport::showStoredReport()
{
    const QVariantList stored =
        Db::storedFields(DBCalls::gConn(), storedReport(reportkey, {}), reportColumns());
    // No row came back, so the window keeps what it shows.
    if (stored.isEmpty())
        return;
    txtname->setText(stored.at(0).toString());
    txtfile->setText(stored.at(1).toString());
    chkprompt->setChecked(stored.at(2).toLongLong() != 0);
    // Kept apart from the box, which may have no entry for the stored value: then findData() gives
    // -1 and nothing is selected.
    m_storedEmail = stored.at(3).toString();
    const int at = m_storedEmail.isEmpty() ? -1 : cmbemail->findData(m_storedEmail);
    cmbemail->setCurrentIndex(at);
    // Comes after the widgets are filled, because it records what they show. The changed flag is
    // cleared last, since setting the widgets can itself signal a change.
    rememberStoredReport();
    m_changed = false;
    refreshCaption();
}

// The template's place is checked before anything is written. checkFileLocation() may alter the
// path, so the result goes back into the box, which is where saveReport() reads it.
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

// Brings the extract on the panel up to date in m_tables, then writes the report row and the
// extracts in one transaction. The window's key and flags change only once that has committed, so
// a failed save can be tried again.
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
    // A query that does not build stops the save before the database is touched, and the page that
    // shows why is brought forward.
    if (!modsql::buildquery(txtsql->toPlainText(), *this, previewRows())) {
        refreshCaption();
        tabs->setCurrentIndex(1);
        return false;
    }
    if (QTreeWidgetItem* row = tlsttables->currentItem()) {
        // The extract on the panel goes into m_tables first, because commit() below writes the
        // extracts from there, not from the window.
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
    // The transaction cannot undo what is held in memory. If the save fails after setReportk(),
    // the extracts would otherwise stay tied to the key of a row that was rolled back.
    const QString keptReportk = m_tables->reportk();
    try {
        Db::Connection& conn = DBCalls::gConn();
        // An exception leaves this block before tx.commit(), so neither the report row nor a part
        // of its extracts remains.
        Db::Transaction tx(conn);
        QString key = reportkey;
        // A new report is inserted with its database alone, to get a key; the update below fills
        // in the rest within the same transaction.
        if (newReport) {
            key = DBCalls::insertkeyed(QStringLiteral("insert into reports (db) values (?)"),
                                       {DBCalls::gDB()}, QStringLiteral("reports"), false);
            if (key.isEmpty())
                throw Db::DbError(QStringLiteral("The report could not be added."));
        }
        // The row just inserted has no earlier reading to compare with, so its fields are written
        // without conditions.
        if (newReport) {
            Db::updateRecord(
                conn,
                QStringLiteral("update reports set name=?, file=?, prompt=?, "
                               "email=? where k=?"),
                {txtname->text(), txtfile->text(), chkprompt->isChecked(), emailValue, key},
                QStringLiteral("report"));
        } else {
            // Only the fields edited here, each on condition that it is as read.
            const QVariantList now = reportValues();
            std::vector<Db::FieldEdit> fields;
            // Position i joins the column, its caption, the value read and the value now: i = 1
            // gives [file], "Template", the stored template and the text of the box. value(i)
            // yields an invalid QVariant where nothing was read, instead of running past the end.
            for (qsizetype i = 0; i < now.size(); ++i)
                fields.push_back({kReportFields[i].first, kReportFields[i].second,
                                  m_reportRead.value(i), now.at(i)});
            Db::updateEdited(conn,
                             storedReport(key, m_reportShown.value(0, txtname->text()).toString()),
                             fields, m_reportShown);
        }
        // Runs even when no field was edited, as a change to the extracts alone must also move the
        // time stamp. With a parent and m_clearImported set, the text becomes "set updated=now(),
        // parent=?, imported=false where k=?", so the parent's value must come before the key.
        Db::updateRecord(conn,
                         QStringLiteral("update reports set updated=now()%1%2 where k=?")
                             .arg(parentk.isEmpty() ? QString() : QStringLiteral(", parent=?"),
                                  m_clearImported ? QStringLiteral(", imported=false") : QString()),
                         parentk.isEmpty() ? QVariantList{key} : QVariantList{parentk, key},
                         QStringLiteral("report"));
        // The extracts need the report's key before they are written, and a new report has one
        // only now.
        m_tables->setReportk(key);
        m_tables->commit(newReport);
        tx.commit();
        reportkey = key;
    } catch (const Db::RecordElsewhereError& elsewhere) {
        // No fault of the program: told as a warning, with the report's fields as stored.
        m_tables->setReportk(keptReportk);
        // Only a changed record has newer fields to show; for the other kinds the window keeps
        // what was typed.
        if (dynamic_cast<const Db::RecordChangedError*>(&elsewhere))
            showStoredReport();
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), elsewhere.message(),
                        Dialogs::Icon::Warning);
        return false;
    } catch (const talvora::Error& error) {
        m_tables->setReportk(keptReportk);
        qCWarning(lcReportWindow) << "report not saved:" << error.code() << error.message();
        Dialogs::inform(QStringLiteral("Query Build Error (%1)").arg(error.code()), error.message(),
                        Dialogs::Icon::Critical);
        refreshCaption();
        return false;
    }
    // Cleared only after the commit, so a failed save still counts as unsaved and still clears the
    // imported mark next time.
    m_changed = false;
    m_clearImported = false;
    // What the next save compares with; the save stands even when that read fails.
    AfterSave::refresh(lcReportWindow(),
                       {.title = QStringLiteral("Report Saved"),
                        .saved = QStringLiteral("The report was saved"),
                        .unread = QStringLiteral("the report as stored"),
                        .then = QStringLiteral("Close the report and open it again before "
                                               "changing it further.")},
                       [this] { rememberStoredReport(); });
    refreshCaption();
    // An open library shows the report as saved; the save stands even when that fails.
    WindowFactory::broadcastPastErrors<ReportLibraryListener>(
        lcReportWindow(), "refilling the report library",
        [](ReportLibraryListener& library) { library.refill_reports(); });
    return true;
}
