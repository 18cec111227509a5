#include "reports/ui/frmReport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/ReportTemplates.h"
#include "reports/modsqlBuildQuery.h"
#include "reports/reporting.h"
#include "reports/ui/QueryPanelSetup.h"
#include "reports/ui/dlgCreateReportTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcReportWindow, "talvora.reports.window")

namespace {

constexpr int ExtractIdRole = Qt::UserRole + 1;
const QString MemberEmailKey = QStringLiteral("Members.[email]");

bool holdsText(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// An extract that was never built ("-" is the new extract's placeholder) has nothing to save.
bool reportExtractUnbuilt(const cReportTableType& extract)
{
    return !holdsText(extract.sql) || extract.sql == QStringLiteral("-");
}

} // namespace

frmReport::frmReport(QWidget* parent)
    : QWidget(parent), txtname(new QLineEdit(this)), txtfile(new QLineEdit(this)),
      cmdfile(new QPushButton(this)), cmdedit(new QPushButton(this)),
      chkprompt(new QCheckBox(QStringLiteral("Prompt for Values"), this)),
      tlsttables(new QTreeWidget(this)), tabs(new QTabWidget(this)),
      qpanel(new QueryPanel::QueryPanelWidget(this)), tlstresults(new QTableWidget(this)),
      lblresults(new QLabel(this)), cmbrows(new QComboBox(this)),
      Command1(new QPushButton(QStringLiteral("Edit Report Fields..."), this)),
      txtsql(new QPlainTextEdit(this)), cmbemail(new QComboBox(this)),
      cmddesigndb(new QPushButton(QStringLiteral("Export Design Database"), this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_sizeLimit.setupTwips(this, 9500, 4300);
    QueryPanelSetup::setupQueryPanel(*qpanel);
    QueryPanelSetup::connectPanelEvents(*qpanel, this);

    // Header: name and file stretch, the file buttons and the prompt box keep to the right.
    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Report Name:"), this), 0, 0);
    header->addWidget(txtname, 0, 1);
    header->addWidget(chkprompt, 0, 2, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Report File:"), this), 1, 0);
    header->addWidget(txtfile, 1, 1);
    cmdfile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdfile->setToolTip(QStringLiteral("Select a report file"));
    cmdedit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdedit->setToolTip(QStringLiteral("Edit the report file"));
    header->addWidget(cmdfile, 1, 2);
    header->addWidget(cmdedit, 1, 3);
    header->addWidget(
        new QLabel(QStringLiteral("NOTE: Leave Report File blank to dump results to a disk file"),
                   this),
        2, 1, 1, 3);
    header->setColumnStretch(1, 1);

    auto* extracts = new QWidget(this);
    auto* extractsLayout = new QVBoxLayout(extracts);
    extractsLayout->setContentsMargins(0, 0, 0, 0);
    extractsLayout->addWidget(new QLabel(QStringLiteral("Data Extracts:"), extracts));
    extractsLayout->addWidget(tlsttables);
    tlsttables->setHeaderHidden(true);
    tlsttables->setRootIsDecorated(false);
    tlsttables->setContextMenuPolicy(Qt::CustomContextMenu);
    tlsttables->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);

    auto* selection = new QWidget(this);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(new QLabel(QStringLiteral("Report Selection Filter:"), selection));
    selectionLayout->addWidget(qpanel);

    auto* presults = new QWidget(this);
    auto* resultsLayout = new QGridLayout(presults);
    resultsLayout->addWidget(tlstresults, 0, 0, 1, 4);
    resultsLayout->addWidget(lblresults, 1, 0, 1, 4);
    resultsLayout->addWidget(new QLabel(QStringLiteral("Rows:"), presults), 2, 0);
    resultsLayout->addWidget(cmbrows, 2, 1);
    resultsLayout->addWidget(Command1, 2, 3);
    resultsLayout->setColumnStretch(2, 1);
    resultsLayout->setRowStretch(0, 1);
    lblresults->setWordWrap(true);
    lblresults->setVisible(false);
    tlstresults->verticalHeader()->setVisible(false);
    tlstresults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmbrows->addItems({"20", "50", "80", "100", "200", "500"});

    tabs->addTab(selection, style()->standardIcon(QStyle::SP_FileDialogContentsView),
                 QStringLiteral("&Data Selection"));
    tabs->addTab(presults, style()->standardIcon(QStyle::SP_FileDialogListView),
                 QStringLiteral("&Results"));
    tabs->addTab(txtsql, style()->standardIcon(QStyle::SP_FileDialogInfoView),
                 QStringLiteral("&SQL"));

    auto* split = new QSplitter(this);
    split->addWidget(extracts);
    split->addWidget(tabs);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmddesigndb);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("Email address field:"), this));
    bottom->addWidget(cmbemail);
    cmbemail->setMinimumContentsLength(14);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // The file box takes the drop of a template, not of text.
    txtfile->setAcceptDrops(true);
    txtfile->installEventFilter(this);

    const auto guarded = [this](auto work) {
        return [this, work] { EventGuard::run(lcReportWindow(), [&] { work(); }); };
    };
    connect(txtname, &QLineEdit::textEdited, this, guarded([this] { markChanged(); }));
    connect(txtfile, &QLineEdit::textEdited, this, guarded([this] { markChanged(); }));
    connect(chkprompt, &QCheckBox::clicked, this, guarded([this] { markChanged(); }));
    connect(cmbemail, &QComboBox::activated, this, guarded([this] { markChanged(); }));
    connect(txtsql, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            EventGuard::run(lcReportWindow(), [this] { markChanged(); });
    });
    connect(cmbrows, &QComboBox::activated, this, guarded([this] {
                if (isVisible())
                    storeExtract();
                markChanged();
            }));
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index > 0)
            EventGuard::run(lcReportWindow(), [this] { storeExtract(); });
    });
    connect(tlsttables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        EventGuard::run(lcReportWindow(), [&] { loadExtract(current); });
    });
    connect(tlsttables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        if (m_loading || !row)
            return;
        EventGuard::run(lcReportWindow(), [&] {
            int index = row->data(0, ExtractIdRole).toInt();
            m_tables.queryUpdate(index, "-", row->text(0), "-", "-");
            markChanged();
        });
    });
    connect(tlsttables, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showExtractMenu(at); });
    connect(Command1, &QPushButton::clicked, this,
            guarded([this] { qpanel->ShowResultFieldsDlg(0); }));
    connect(cmdfile, &QPushButton::clicked, this, guarded([this] { pickFile(); }));
    connect(cmdedit, &QPushButton::clicked, this, guarded([this] { editFile(); }));
    connect(qpanel, &QueryPanel::QueryPanelWidget::OnChange, this, [this] {
        if (isVisible())
            EventGuard::run(lcReportWindow(), [this] { storeExtract(); });
    });
    connect(qpanel, &QueryPanel::QueryPanelWidget::OnConditionChange, this, [this] {
        EventGuard::run(lcReportWindow(), [this] {
            markChanged();
            if (isVisible())
                storeExtract();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, guarded([this] {
                if (!m_changed || checkedSave()) {
                    m_changed = false;
                    close();
                }
            }));
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_changed = false;
        close();
    });
    refreshCaption();
}

frmReport::~frmReport()
{
    m_sizeLimit.unSet();
}

bool frmReport::setreport(const QString& key)
{
    qpanel->setConnectionString(DBCalls::connectstring());
    qpanel->Activate();
    reportkey = key;
    bool addExtract = key.isEmpty();
    if (key.isEmpty()) {
        txtname->setText(QStringLiteral("New Report"));
    } else {
        auto row = DBCalls::gConn().openRecordset(QStringLiteral("select * from reports where k=?"),
                                                  {key});
        if (row->eof()) {
            Dialogs::inform(QStringLiteral("Report"),
                            QStringLiteral("The report could not be found; it may have been "
                                           "deleted. Refresh the report list and try again."),
                            Dialogs::Icon::Warning);
            return false;
        }
        txtname->setText(row->textOr(QStringLiteral("name"), {}));
        chkprompt->setChecked(row->boolValue(QStringLiteral("prompt")));
        m_storedEmail = row->textOr(QStringLiteral("email"), {});
        loadExtractList();
        txtfile->setText(row->textOr(QStringLiteral("file"), {}));
        if (row->boolValue(QStringLiteral("imported"))) {
            const bool editIt = Dialogs::confirm(
                QStringLiteral("Imported Report"),
                QStringLiteral("This is an imported report, are you sure you want to edit it? "
                               "Click \"No\" to make a copy for editing."));
            if (editIt) {
                m_clearImported = true;
            } else {
                // A copy keeps exactly the imported report's extracts: an empty one added here
                // would be saved with it and break its merge.
                txtname->setText(QStringLiteral("Copy of ") + txtname->text());
                reportkey.clear();
            }
        }
    }
    if (addExtract)
        newExtract();
    if (tlsttables->topLevelItemCount() > 0) {
        tlsttables->setCurrentItem(tlsttables->topLevelItem(0));
        loadExtract(tlsttables->topLevelItem(0));
    }
    // The e-mail choices come from the first extract's select list, written by a build.
    try {
        qpanel->BuildQuery();
    } catch (const std::exception&) {
        // An extract the panel cannot write offers no e-mail field.
    }
    extractEmails({});
    if (!m_storedEmail.isEmpty()) {
        const int at = cmbemail->findData(m_storedEmail);
        if (at >= 0)
            cmbemail->setCurrentIndex(at);
    }
    m_changed = false;
    refreshCaption();
    enableExtractControls();
    return true;
}

void frmReport::duplicate()
{
    reportkey.clear();
    m_clearImported = false;
    txtname->setText(txtname->text() + QStringLiteral(" copy"));
    markChanged();
}

QString frmReport::makesqlparam(const QString&, const QString&) const
{
    return QStringLiteral("(True)");
}

bool frmReport::mayclose()
{
    if (!m_changed)
        return true;
    const Dialogs::Button answer =
        Dialogs::ask({QStringLiteral("Save Changes"),
                      QStringLiteral("Save changes to ") + txtname->text() + QStringLiteral(" ?"),
                      Dialogs::Icon::None, Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
    if (answer == Dialogs::Cancel)
        return false;
    if (answer == Dialogs::No) {
        m_changed = false;
        return true;
    }
    if (!checkedSave())
        return false;
    m_changed = false;
    return true;
}

void frmReport::closeEvent(QCloseEvent* event)
{
    bool closing = false;
    EventGuard::run(lcReportWindow(), [&] { closing = mayclose(); });
    if (closing)
        event->accept();
    else
        event->ignore();
}

QueryPanel::QuerySource& frmReport::qp()
{
    return *qpanel;
}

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
    m_loading = wasLoading;
}

bool frmReport::designDatabaseEnabled() const
{
    return cmddesigndb->isEnabled();
}

void frmReport::displayResultsHead(Db::Recordset& rows)
{
    tlstresults->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tlstresults->clear();
    tlstresults->setRowCount(0);
    tlstresults->setColumnCount(rows.fieldCount() + 1);
    QStringList heads{QString()};
    for (int f = 0; f < rows.fieldCount(); ++f)
        heads << rows.field(f).name;
    tlstresults->setHorizontalHeaderLabels(heads);
    const int most = previewRows();
    if (!(rows.eof() && rows.bof())) {
        rows.moveFirst();
        for (int n = 1; !rows.eof() && n <= most; ++n, rows.moveNext()) {
            const int r = tlstresults->rowCount();
            tlstresults->insertRow(r);
            tlstresults->setItem(r, 0, new QTableWidgetItem(QString::number(n)));
            for (int f = 0; f < rows.fieldCount(); ++f) {
                const QVariant value = rows.value(f);
                if (value.isNull())
                    continue;
                auto* cell = new QTableWidgetItem;
                QPixmap picture;
                if (value.typeId() == QMetaType::QByteArray &&
                    picture.loadFromData(value.toByteArray())) {
                    cell->setData(Qt::DecorationRole, picture.scaledToHeight(48));
                } else {
                    cell->setText(value.toString());
                }
                tlstresults->setItem(r, f + 1, cell);
            }
        }
    }
    tlstresults->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmReport::extractEmails(const QString&)
{
    const QString kept = cmbemail->currentData().toString();
    cmbemail->clear();
    if (qpanel->SQLSelectClause().contains(MemberEmailKey, Qt::CaseInsensitive))
        cmbemail->addItem(reporting::emailalias(MemberEmailKey), MemberEmailKey);
    const int at = cmbemail->findData(kept.isEmpty() ? m_storedEmail : kept);
    cmbemail->setCurrentIndex(at);
}

void frmReport::markChanged()
{
    m_changed = true;
    refreshCaption();
    if (QFileInfo(txtfile->text().trimmed()).suffix().compare("eml", Qt::CaseInsensitive) == 0)
        cmbemail->setEnabled(false);
}

void frmReport::refreshCaption()
{
    setWindowTitle((m_changed ? QStringLiteral("*") : QString()) + txtname->text());
    const bool hasSql = holdsText(txtsql->toPlainText());
    btnOK->setEnabled(m_changed && holdsText(txtname->text()) && hasSql);
    cmddesigndb->setEnabled(hasSql);
}

int frmReport::previewRows() const
{
    return qAbs(cmbrows->currentText().toInt());
}

void frmReport::storeExtract()
{
    if (m_loading)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = modsql::buildquery(txtsql->toPlainText(), *this, previewRows());
    QApplication::restoreOverrideCursor();
    QTreeWidgetItem* row = tlsttables->currentItem();
    if (ok && row) {
        int index = row->data(0, ExtractIdRole).toInt();
        m_tables.queryUpdate(index, "-", "-", txtsql->toPlainText(), qpanel->SaveQueryToString());
    }
    refreshCaption();
}

void frmReport::loadExtract(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const cReportTableType* extract = m_tables.table(row->data(0, ExtractIdRole).toInt());
    if (!extract)
        return;
    m_loading = true;
    txtsql->setPlainText(extract->sql == QStringLiteral("-") ? QString() : extract->sql);
    try {
        if (holdsText(extract->querydef) && extract->querydef != QStringLiteral("-"))
            qpanel->LoadQueryFromString(extract->querydef);
        else if (!reportExtractUnbuilt(*extract))
            qpanel->ParseSQL(extract->sql);
        else
            qpanel->ClearAll();
    } catch (const std::exception& error) {
        // What the panel cannot show stays on the SQL page.
        qCInfo(lcReportWindow) << "extract shown as SQL only:" << error.what();
        qpanel->ClearAll();
    }
    m_loading = false;
    markChanged();
    if (isVisible())
        storeExtract();
    enableExtractControls();
}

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
    int index = -1;
    m_tables.queryUpdate(index, "-", QStringLiteral("New Extract"), "-", "-");
    addExtractRow(QStringLiteral("New Extract"), index);
    tlsttables->setFocus();
}

void frmReport::loadExtractList()
{
    tlsttables->clear();
    m_tables.setReportk(reportkey);
    m_tables.queryLoad();
    for (int i = 1; i <= m_tables.numtables(); ++i)
        addExtractRow(m_tables.table(i)->tablename, i);
}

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
    m_tables.queryDelete(row->data(0, ExtractIdRole).toInt());
    // A deleted extract leaves the list; it is soft-deleted by the next save.
    delete row;
    markChanged();
    enableExtractControls();
}

void frmReport::showExtractMenu(const QPoint& at)
{
    QMenu menu(this);
    QAction* add = menu.addAction(QStringLiteral("New Data Extract"));
    QAction* remove = menu.addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                     QStringLiteral("Delete Data Extract"));
    remove->setEnabled(!tlsttables->selectedItems().isEmpty());
    QAction* chosen = menu.exec(tlsttables->viewport()->mapToGlobal(at));
    EventGuard::run(lcReportWindow(), [&] {
        if (chosen == add)
            extractCommand(1);
        else if (chosen == remove)
            extractCommand(2);
    });
}

bool frmReport::checkedSave()
{
    QString file = txtfile->text();
    if (!ReportTemplates::checkFileLocation(file))
        return false;
    txtfile->setText(file);
    return saveReport();
}

bool frmReport::saveReport()
{
    try {
        qpanel->BuildQuery();
        setSqlText(qpanel->SQL());
    } catch (const std::exception&) {
        // buildquery shows what is wrong on the Results page.
    }
    if (!modsql::buildquery(txtsql->toPlainText(), *this, previewRows())) {
        refreshCaption();
        tabs->setCurrentIndex(1);
        return false;
    }
    if (QTreeWidgetItem* row = tlsttables->currentItem()) {
        int index = row->data(0, ExtractIdRole).toInt();
        m_tables.queryUpdate(index, "-", "-", txtsql->toPlainText(), qpanel->SaveQueryToString());
    }
    refreshCaption();
    // An extract never built is not written.
    for (int i = 1; i <= m_tables.numtables(); ++i) {
        if (reportExtractUnbuilt(*m_tables.table(i)))
            m_tables.queryDelete(i);
    }
    const bool newReport = reportkey.isEmpty();
    const QString email =
        cmbemail->currentIndex() >= 0 ? cmbemail->currentData().toString() : QString();
    const QVariant emailValue = email.isEmpty() ? QVariant() : QVariant(email);
    const QString keptReportk = m_tables.reportk();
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
        const qint64 written = conn.execute(
            QStringLiteral("update reports set name=?, file=?, prompt=?, email=?, updated=now()"
                           "%1%2 where k=?")
                .arg(parentk.isEmpty() ? QString() : QStringLiteral(", parent=?"),
                     m_clearImported ? QStringLiteral(", imported=false") : QString()),
            parentk.isEmpty() ? QVariantList{txtname->text(), txtfile->text(),
                                             chkprompt->isChecked(), emailValue, key}
                              : QVariantList{txtname->text(), txtfile->text(),
                                             chkprompt->isChecked(), emailValue, parentk, key});
        if (written == 0) {
            throw Db::DbError(QStringLiteral("The report is no longer in the database; close it "
                                             "without saving and open it again."));
        }
        m_tables.setReportk(key);
        m_tables.commit(newReport);
        tx.commit();
        reportkey = key;
    } catch (const talvora::Error& error) {
        m_tables.setReportk(keptReportk);
        qCWarning(lcReportWindow) << "report not saved:" << error.code() << error.message();
        Dialogs::inform(QStringLiteral("Query Build Error (%1)").arg(error.code()), error.message(),
                        Dialogs::Icon::Critical);
        refreshCaption();
        return false;
    }
    m_changed = false;
    m_clearImported = false;
    refreshCaption();
    return true;
}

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
