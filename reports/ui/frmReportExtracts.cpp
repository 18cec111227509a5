// The extract list and the Results page: loading an extract into the panel, storing the
// panel's query back, the preview grid and the e-mail choices it offers.
#include "core/ui/EventGuard.h"
#include "lists/ui/ColumnFit.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Twips.h"
#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/ExtractColumns.h"
#include "reports/KeyNames.h"
#include "reports/modsqlBuildQuery.h"
#include "reports/reporting.h"
#include "reports/ui/frmReport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Searched for in the panel's SELECT clause without regard to case, but also kept as the data of
// the combo entry, where findData compares it exactly. With another spelling here, an
// m_storedEmail in this one would no longer be selected.
const QString reportEmailKey = QStringLiteral("Members.[email]");

} // namespace

QueryPanel::QuerySource& frmReport::qp()
{
    return *qpanel;
}

// The label and the grid take turns on the Results page: this method and showResultsGrid each show
// one and hide the other, so a message never stands beside rows of an earlier query.
void frmReport::showResultsLabel(const QString& text)
{
    lblresults->setText(text);
    lblresults->setVisible(true);
    tlstresults->setVisible(false);
}

void frmReport::showResultsGrid()
{
    tlstresults->setVisible(true);
    lblresults->setVisible(false);
}

void frmReport::setSqlText(const QString& sql)
{
    // The panel's SQL replaces what was typed; that is not an edit of the user's.
    const bool wasLoading = m_loading;
    m_loading = true;
    txtsql->setPlainText(sql);
    // Put back rather than cleared, so that a call made while an extract is being loaded does not
    // end that load's guard early.
    m_loading = wasLoading;
}

bool frmReport::designDatabaseEnabled() const
{
    return cmddesigndb->isEnabled();
}

// Fills the grid from the recordset's first row on, up to previewRows() rows, and leaves the
// recordset standing after the last row shown.
void frmReport::displayResultsHead(Db::Recordset& rows)
{
    tlstresults->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tlstresults->clear();
    tlstresults->setRowCount(0);
    // Column 0 numbers the rows, so field f lands in column f + 1: three fields make four columns.
    tlstresults->setColumnCount(rows.fieldCount() + 1);
    QStringList heads{QString()};
    for (int f = 0; f < rows.fieldCount(); ++f)
        heads << rows.field(f).name;
    tlstresults->setHorizontalHeaderLabels(heads);
    const int most = previewRows();
    // The kind of each field is settled once, before the rows are read; the cells then take it by
    // field index.
    const QHash<QString, ExtractColumns::Kind> modelKinds = ExtractColumns::kinds();
    QList<ExtractColumns::Kind> kinds;
    KeyNames names;
    for (int f = 0; f < rows.fieldCount(); ++f)
        kinds << ExtractColumns::kindOf(modelKinds, rows.field(f).name);
    // At the end and at the beginning at once means no rows at all: there is nothing to move to,
    // and the grid keeps just its headings.
    if (!(rows.eof() && rows.bof())) {
        rows.moveFirst();
        // With 25 chosen, rows 1 to 25 are shown and the rest are not read; with 0, none.
        for (int n = 1; !rows.eof() && n <= most; ++n, rows.moveNext()) {
            const int r = tlstresults->rowCount();
            tlstresults->insertRow(r);
            tlstresults->setItem(r, 0, new QTableWidgetItem(QString::number(n)));
            for (int f = 0; f < rows.fieldCount(); ++f) {
                const QVariant value = rows.value(f);
                // A null value gets no item at all, so code reading the grid must expect a null
                // item there.
                if (value.isNull())
                    continue;
                auto* cell = new QTableWidgetItem;
                QPixmap picture;
                // Binary data that does not decode as a picture falls through to the text branches
                // below.
                if (value.typeId() == QMetaType::QByteArray &&
                    picture.loadFromData(value.toByteArray())) {
                    cell->setData(Qt::DecorationRole, picture.scaledToHeight(48));
                } else if (kinds.at(f) == ExtractColumns::Kind::Member ||
                           kinds.at(f) == ExtractColumns::Kind::Art) {
                    cell->setText(names.nameOf(kinds.at(f), value).toString());
                } else {
                    cell->setText(ExtractColumns::shown(value, kinds.at(f)));
                }
                tlstresults->setItem(r, f + 1, cell);
            }
        }
    }
    // Each column as wide as its field name and values, a long value cut at a ceiling.
    tlstresults->resizeColumnsToContents();
    const int ceiling = Twips::toPixels(ListCode::kFitLimitTwips);
    for (int c = 0; c < tlstresults->columnCount(); ++c)
        tlstresults->setColumnWidth(c, std::min(tlstresults->columnWidth(c), ceiling));
    tlstresults->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Goes by the panel's SELECT clause and not by the SQL passed in. The combo is refilled with the
// member's e-mail field or with nothing.
void frmReport::extractEmails(const QString&)
{
    // In the prompt the combo holds the destinations, which a preview must not replace.
    if (!m_editor)
        return;
    // The choice showing now outranks the stored one, which counts only while nothing is selected.
    const QString kept = cmbemail->currentData().toString();
    cmbemail->clear();
    if (qpanel->SQLSelectClause().contains(reportEmailKey, Qt::CaseInsensitive))
        cmbemail->addItem(reporting::emailalias(reportEmailKey), reportEmailKey);
    // findData gives -1 when the field is no longer offered, which leaves the combo without a
    // choice. If the field comes back later, the kept text is empty by then and m_storedEmail is
    // tried again.
    const int at = cmbemail->findData(kept.isEmpty() ? m_storedEmail : kept);
    cmbemail->setCurrentIndex(at);
}

// Text that is not a number counts as 0 and a minus sign is dropped: "-25" gives 25. The same
// figure limits the grid, the query built in storeExtract and the design database's copies.
int frmReport::previewRows() const
{
    return qAbs(cmbrows->currentText().toInt());
}

// Builds the query from the panel and the SQL page and, only when that succeeds, writes both back
// to the current row's extract. After a failure the collection keeps what it had.
void frmReport::storeExtract()
{
    // While an extract is being loaded the panel is only partly filled; storing then would
    // overwrite the extract with that state.
    if (m_loading)
        return;
    // A row still being built stores nothing; the Results page says what it lacks.
    if (const QString incomplete = incompleteRowsText(); !incomplete.isEmpty()) {
        showResultsLabel(incomplete);
        refreshCaption();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = modsql::buildquery(txtsql->toPlainText(), *this, previewRows());
    QApplication::restoreOverrideCursor();
    QTreeWidgetItem* row = tlsttables->currentItem();
    if (ok && row) {
        // The SQL is read from the page again here, because buildquery can replace it through
        // setSqlText.
        int index = row->data(0, ExtractIdRole).toInt();
        m_tables->queryUpdate(index, "-", "-", txtsql->toPlainText(), qpanel->SaveQueryToString());
    }
    refreshCaption();
}

// Prefers the saved panel definition, then the SQL parsed into the panel, and clears the panel for
// an extract never built. A null row or an unknown index leaves everything as it was.
void frmReport::loadExtract(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const cReportTableType* extract = m_tables->table(row->data(0, ExtractIdRole).toInt());
    if (!extract)
        return;
    m_loading = true;
    txtsql->setPlainText(extract->sql == QStringLiteral("-") ? QString() : extract->sql);
    try {
        if (holdsText(extract->querydef) && extract->querydef != QStringLiteral("-"))
            qpanel->LoadQueryFromString(extract->querydef);
        else if (!unbuilt(*extract))
            qpanel->ParseSQL(extract->sql);
        else
            qpanel->ClearAll();
        lblquerynotice->setVisible(false);
    } catch (const std::exception& error) {
        // What the panel cannot show stays on the SQL page.
        qCInfo(lcReportWindow) << "extract shown as SQL only:" << error.what();
        // A load that broke off may have left part of the query on the panel.
        qpanel->ClearAll();
        lblquerynotice->setText(
            QStringLiteral("The saved selection of this extract cannot be shown on the panel. %1\n"
                           "Its SQL is on the SQL page and stays stored as it is. To save changes "
                           "to this report, build the selection of this extract again here.")
                .arg(QString::fromUtf8(error.what())));
        lblquerynotice->setVisible(true);
    }
    // Must come before storeExtract, which returns at once while the flag is up. That call builds
    // the query of the extract just loaded, and is left out until the window is visible.
    m_loading = false;
    markChanged();
    if (isVisible())
        storeExtract();
    enableExtractControls();
}

// Setting a row's data and flags makes the tree report item changes; with m_loading up these can
// be told from a name the user types.
QTreeWidgetItem* frmReport::addExtractRow(const QString& caption, int index)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    auto* row = new QTreeWidgetItem(tlsttables, {caption});
    row->setData(0, ExtractIdRole, index);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_loading = wasLoading;
    return row;
}

void frmReport::newExtract()
{
    // -1 marks an extract not yet in the collection; queryUpdate puts its new index here, which
    // the row then keeps.
    int index = -1;
    m_tables->queryUpdate(index, "-", QStringLiteral("New Extract"), "-", "-");
    addExtractRow(QStringLiteral("New Extract"), index);
    tlsttables->setFocus();
}

// A collection passed in stays the caller's: it is used in place, not reloaded, and must outlive
// its use here. Otherwise the report key has to be set before queryLoad reads that report's
// extracts.
void frmReport::loadExtractList(cReportTables* collection)
{
    tlsttables->clear();
    if (collection) {
        m_tables = collection;
    } else {
        m_tables = &m_ownTables;
        m_tables->setReportk(reportkey);
        m_tables->queryLoad();
    }
    // Rows carry collection indexes, not list positions: with the second of three extracts
    // deleted, the two rows hold 1 and 3.
    for (int i = 1; i <= m_tables->numtables(); ++i) {
        if (!m_tables->table(i)->deleted)
            addExtractRow(m_tables->table(i)->tablename, i);
    }
}

// A current row counts as selected even when it is not highlighted, as in extractCommand. With
// neither, the panel, grid and SQL are emptied so that nothing of a removed extract stays in view.
void frmReport::enableExtractControls()
{
    const bool selected = !tlsttables->selectedItems().isEmpty() || tlsttables->currentItem();
    if (!selected) {
        qpanel->ClearAll();
        tlstresults->clear();
        tlstresults->setRowCount(0);
        setSqlText({});
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{cmbrows, Command1, qpanel, tlstresults, txtsql})
        control->setEnabled(selected);
}

void frmReport::extractCommand(int command)
{
    if (command == 1) {
        newExtract();
        return;
    }
    const QList<QTreeWidgetItem*> chosen = tlsttables->selectedItems();
    QTreeWidgetItem* row = chosen.isEmpty() ? tlsttables->currentItem() : chosen.first();
    if (command != 2 || !row)
        return;
    // The index is read from the row, so this comes before the row is destroyed. Destroying the
    // row also takes it out of the tree, and the controls are set afterwards by what is left.
    m_tables->queryDelete(row->data(0, ExtractIdRole).toInt());
    // A deleted extract leaves the list; it is soft-deleted by the next save.
    delete row;
    markChanged();
    enableExtractControls();
}

void frmReport::showExtractMenu(const QPoint& at)
{
    PopupMenu menu;
    menus::startMenu(menu, this);
    menus::addItem(menu, QStringLiteral("New Data Extract"), 0, {}, QStringLiteral("newextract"));
    menus::addItem(menu, QStringLiteral("Delete Data Extract"), 0, QStringLiteral("delete"),
                   QStringLiteral("delextract"), !tlsttables->selectedItems().isEmpty());
    const int chosen = PopupMenuView::show(menu, tlsttables->viewport(), at);
    EventGuard::run(lcReportWindow(), [&] {
        // Closing the menu without a choice matches neither key, and nothing happens.
        const QString key = menus::chosenKey(menu, chosen);
        if (key == QLatin1String("newextract"))
            extractCommand(1);
        else if (key == QLatin1String("delextract"))
            extractCommand(2);
    });
}
