/*
 * Runs the window in which a report is edited or, when m_editor is not set, in which a run asks
 * for its values. setreport fills it from the report's row and its extracts; the query panel then
 * works on the extract chosen in the list. User edits go through markChanged, which sets m_changed
 * and redraws the title and the OK button from it. In the editor OK saves and closes; in a prompt
 * it leaves a result and a destination, and closing ends the event loop the run waits in.
 */
#include "reports/ui/frmReport.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/ui/QueryPanelSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcReportWindow, "talvora.reports.window")

bool frmReport::holdsText(const QString& text)
{
    // Blanks and line breaks alone count as no text, so a name of three spaces is treated like an
    // empty one.
    return !text.trimmed().isEmpty();
}

bool frmReport::unbuilt(const cReportTableType& extract)
{
    // Both a blank text and a lone dash mean that no SQL has been built; the dash has to match
    // exactly.
    return !holdsText(extract.sql) || extract.sql == QStringLiteral("-");
}

// The widgets start as children of the window, so Qt deletes them with it, and the layouts then
// move them under their own panels. Signals are connected after the filling, so that building the
// window, for example adding the first tab, is not taken for a change.
frmReport::frmReport(QWidget* parent)
    : QWidget(parent), RecordFrame(this, lcReportWindow()), pHeader(new QWidget(this)),
      txtname(new QLineEdit(this)), txtfile(new QLineEdit(this)), cmdfile(new QPushButton(this)),
      cmdedit(new QPushButton(this)),
      chkprompt(new QCheckBox(QStringLiteral("Prompt for Values"), this)),
      tlsttables(new QTreeWidget(this)), tabs(new QTabWidget(this)),
      qpanel(new QueryPanel::QueryPanelWidget(this)), lblquerynotice(new QLabel(this)),
      tlstresults(new QTableWidget(this)), lblresults(new QLabel(this)),
      cmbrows(new QComboBox(this)),
      Command1(new QPushButton(QStringLiteral("Edit Report Fields..."), this)),
      txtsql(new QPlainTextEdit(this)),
      lblEmail(new QLabel(QStringLiteral("Email address field:"), this)),
      cmbemail(new QComboBox(this)),
      cmddesigndb(new QPushButton(QStringLiteral("Export Design Database"), this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    // An accepted close also deletes the window, so a plain pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_sizeLimit.setupTwips(this, 9500, 4300);
    QueryPanelSetup::setupQueryPanel(*qpanel);
    QueryPanelSetup::connectPanelEvents(*qpanel, this);

    // Header: name and file stretch, the file buttons and the prompt box keep to the right.
    auto* header = new QGridLayout(pHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new QLabel(QStringLiteral("Report Name:"), this), 0, 0);
    header->addWidget(txtname, 0, 1);
    // The box spans the two columns that hold the file buttons in the row below.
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
    lblquerynotice->setObjectName(QStringLiteral("lblquerynotice"));
    lblquerynotice->setWordWrap(true);
    // Shown as plain text so that characters such as < and > in a notice appear as they are and
    // are not read as markup.
    lblquerynotice->setTextFormat(Qt::PlainText);
    lblquerynotice->setFrameShape(QFrame::StyledPanel);
    lblquerynotice->setStyleSheet(QStringLiteral("QLabel { background: #fff4ce; padding: 4px; }"));
    lblquerynotice->setVisible(false);
    selectionLayout->addWidget(lblquerynotice);
    selectionLayout->addWidget(qpanel);

    auto* presults = new QWidget(this);
    auto* resultsLayout = new QGridLayout(presults);
    resultsLayout->addWidget(tlstresults, 0, 0, 1, 4);
    resultsLayout->addWidget(lblresults, 1, 0, 1, 4);
    resultsLayout->addWidget(new QLabel(QStringLiteral("Rows:"), presults), 2, 0);
    resultsLayout->addWidget(cmbrows, 2, 1);
    resultsLayout->addWidget(Command1, 2, 3);
    // Column 2 holds nothing and takes the spare width, which keeps the row count at the left and
    // the button at the right.
    resultsLayout->setColumnStretch(2, 1);
    resultsLayout->setRowStretch(0, 1);
    lblresults->setWordWrap(true);
    lblresults->setVisible(false);
    tlstresults->verticalHeader()->setVisible(false);
    tlstresults->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tlstresults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmbrows->addItems({"20", "50", "80", "100", "200", "500"});

    // This tab has to stay at index 0: panelComplete goes to it by number, and the tab handler
    // stores the extract for each index above 0.
    tabs->addTab(selection, style()->standardIcon(QStyle::SP_FileDialogContentsView),
                 QStringLiteral("&Data Selection"));
    tabs->addTab(presults, style()->standardIcon(QStyle::SP_FileDialogListView),
                 QStringLiteral("&Results"));
    tabs->addTab(txtsql, style()->standardIcon(QStyle::SP_FileDialogInfoView),
                 QStringLiteral("&SQL"));

    auto* split = new QSplitter(this);
    split->addWidget(extracts);
    split->addWidget(tabs);
    // Extra width goes to the tabs, while the list of extracts keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({kExtractsWidth, 620});

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmddesigndb);
    bottom->addStretch(1);
    bottom->addWidget(lblEmail);
    bottom->addWidget(cmbemail);
    cmbemail->setMinimumContentsLength(14);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pHeader);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // The file box takes the drop of a template, not of text.
    txtfile->setAcceptDrops(true);
    txtfile->installEventFilter(this);

    // Wraps a piece of work in a closure without parameters, which fits signals with and without
    // arguments because Qt drops those a slot does not take. The work is captured by value, since
    // the closure lives on after the constructor returns.
    const auto guarded = [](auto work) {
        return [work] { EventGuard::run(lcReportWindow(), [&] { work(); }); };
    };
    // textEdited is sent for typing only, so the setText calls in setreport do not mark the report
    // as changed. The clicked and activated signals used below likewise leave out changes made by
    // code.
    connect(txtname, &QLineEdit::textEdited, this, guarded([this] { markChanged(); }));
    connect(txtfile, &QLineEdit::textEdited, this, guarded([this] { markChanged(); }));
    connect(txtfile, &QLineEdit::editingFinished, this, guarded([this] { fitExtractsToLayout(); }));
    connect(chkprompt, &QCheckBox::clicked, this, guarded([this] { markChanged(); }));
    connect(cmbemail, &QComboBox::activated, this, guarded([this] { markChanged(); }));
    // This signal is also sent when code sets the text, so m_loading has to tell loading from
    // typing.
    connect(txtsql, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            EventGuard::run(lcReportWindow(), [this] { markChanged(); });
    });
    connect(cmbrows, &QComboBox::activated, this, guarded([this] {
                if (isVisible())
                    storeExtract();
                markChanged();
            }));
    // Going to Results or SQL stores the extract as the selection stands; returning to index 0, or
    // having no tab at -1, stores nothing.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index > 0)
            EventGuard::run(lcReportWindow(), [this] { storeExtract(); });
    });
    // The current item is null when the list becomes empty, so loadExtract has to accept null.
    connect(tlsttables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        EventGuard::run(lcReportWindow(), [&] { loadExtract(current); });
    });
    // Sent for changes made by code as well as for a rename in place, hence the m_loading test.
    connect(tlsttables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        if (m_loading || !row)
            return;
        EventGuard::run(lcReportWindow(), [&] {
            // The extract is found by the id kept in the row, not by the row's position in the
            // list.
            int index = row->data(0, ExtractIdRole).toInt();
            m_tables->queryUpdate(index, "-", row->text(0), "-", "-");
            markChanged();
        });
    });
    connect(tlsttables, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showExtractMenu(at); });
    connect(Command1, &QPushButton::clicked, this,
            guarded([this] { qpanel->ShowResultFieldsDlg(0); }));
    connect(cmdfile, &QPushButton::clicked, this, guarded([this] { pickFile(); }));
    connect(cmdedit, &QPushButton::clicked, this, guarded([this] { editFile(); }));
    connect(cmddesigndb, &QPushButton::clicked, this, guarded([this] { exportDesignDatabase(); }));
    // This signal stores the extract but does not mark the report as changed; the condition signal
    // below does both, and marks even while the window is hidden.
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
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { okClicked(); }));
    // Cancel gives the edits up: the flag is cleared before close(), so that no change is left to
    // ask about.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_changed = false;
        close();
    });
    refreshCaption();
}

frmReport::~frmReport()
{
    m_sizeLimit.unSet();
    // A prompt taken away with its owner still ends the run's wait.
    if (m_promptLoop)
        m_promptLoop->quit();
}

// Loads the report stored under `key`, or starts a new one when it is empty. Returns false only
// when the row is missing, after telling the user. The steps depend on each other: the panel gets
// its connection first, the extracts are listed before the first is built, and the e-mail choices
// are read after that build.
bool frmReport::setreport(const QString& key)
{
    qpanel->setConnectionString(DBCalls::gConn().connectionString());
    qpanel->Activate();
    reportkey = key;
    // Decided from `key` now, because a copy of an imported report also ends up with an empty
    // reportkey below and must not get an extra extract.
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
                // Only a flag is set; the row in the database keeps its imported mark for now.
                m_clearImported = true;
            } else {
                // A copy keeps exactly the imported report's extracts: an empty one added here
                // would be saved with it and break its merge.
                txtname->setText(QStringLiteral("Copy of ") + txtname->text());
                // Without a key the copy is no longer tied to the imported row, and
                // rememberStoredReport is skipped for it below.
                reportkey.clear();
            }
        }
    }
    if (addExtract)
        newExtract();
    if (tlsttables->topLevelItemCount() > 0) {
        tlsttables->setCurrentItem(tlsttables->topLevelItem(0));
        // setCurrentItem sends its signal only when the current item really changes, so this
        // direct call loads the first extract even when it was current already.
        loadExtract(tlsttables->topLevelItem(0));
    }
    // The e-mail choices come from the first extract's select list, written by a build.
    try {
        qpanel->BuildQuery();
    } catch (const std::exception& e) {
        // An extract the panel cannot write offers no e-mail field.
        qCInfo(lcReportWindow) << "the first extract offers no e-mail field:" << e.what();
    }
    extractEmails({});
    if (!m_storedEmail.isEmpty()) {
        // findData gives -1 when the stored field is not among the choices; the box then stays as
        // extractEmails left it.
        const int at = cmbemail->findData(m_storedEmail);
        if (at >= 0)
            cmbemail->setCurrentIndex(at);
    }
    if (!reportkey.isEmpty())
        rememberStoredReport();
    // Filling the panel and the boxes can raise the flag through the handlers, so it is cleared
    // after them and before the caption and the OK button are drawn from it.
    m_changed = false;
    refreshCaption();
    enableExtractControls();
    return true;
}

// Turns the loaded report into a new, unsaved one: "Absences" becomes "Absences copy" without a
// key. Call it after setreport, which would set the key, the name and the changed flag again. The
// imported flag is dropped because it concerns the row left behind.
void frmReport::duplicate()
{
    reportkey.clear();
    m_clearImported = false;
    txtname->setText(txtname->text() + QStringLiteral(" copy"));
    markChanged();
}

RecordFrame::CloseQuestion frmReport::closeQuestion() const
{
    return {.text = saveChangesTo(txtname->text() + QStringLiteral(" ?"))};
}

bool frmReport::saveRecord()
{
    // When the save does not go through, m_changed stays true and the edits still count as
    // unsaved.
    if (!checkedSave())
        return false;
    m_changed = false;
    return true;
}

void frmReport::recordClosed()
{
    // Only a run that waits for its values has a loop here, hence the test.
    if (m_promptLoop)
        m_promptLoop->quit();
}

// Gives an empty text when nothing is missing, which panelComplete takes as its go-ahead. It reads
// the panel, so it speaks for the extract chosen in the list and not for the others.
QString frmReport::incompleteRowsText() const
{
    const auto gaps = qpanel->conditionGaps();
    if (gaps.empty())
        return {};
    const QTreeWidgetItem* extract = tlsttables->currentItem();
    // Both texts go into one arg call, which fills the places in a single pass; a "%2" inside an
    // extract's name is then left as it is.
    return QStringLiteral("These conditions of the extract \"%1\" are not complete:\n\n%2\n\n"
                          "Complete each of them, or untick or remove it. Each is marked with a "
                          "warning sign in the selection filter.")
        .arg(extract ? extract->text(0) : QString(), QueryPanel::gapLines(gaps));
}

bool frmReport::panelComplete()
{
    const QString text = incompleteRowsText();
    if (text.isEmpty())
        return true;
    // The selection tab is brought to the front before the row is shown and the message opens, so
    // the user sees the row behind the message.
    tabs->setCurrentIndex(0);
    // front() has an element here, because the text is empty whenever there are no gaps.
    qpanel->showRow(qpanel->conditionGaps().front().rowId);
    Dialogs::inform(QStringLiteral("Report Selection Filter"), text, Dialogs::Icon::Warning);
    return false;
}

void frmReport::okClicked()
{
    if (!panelComplete())
        return;
    if (!m_editor) {
        if (m_changed) {
            // The result and the destination are set before close(), so both are in place when
            // closing ends the run's wait. The destination is empty when no e-mail field is
            // chosen.
            m_promptResult = 1;
            m_destination =
                cmbemail->currentIndex() >= 0 ? cmbemail->currentData().toString() : QString();
            close();
        }
        return;
    }
    // An unchanged report closes without a save; a save that fails leaves the window open with the
    // edits in it.
    if (!m_changed || checkedSave()) {
        m_changed = false;
        close();
    }
}

void frmReport::markChanged()
{
    // Set before the caption is refreshed, since the star in the title and the OK button both
    // depend on it.
    m_changed = true;
    refreshCaption();
    // The e-mail field means nothing to an e-mail template; once one is named, the field stays
    // off while the window is open.
    const QString file = txtfile->text().trimmed();
    // The last dot counts, so "term.2.eml" ends in ".eml"; a name without a dot gives -1 and
    // leaves the field as it is.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (m_editor && dot >= 0 && file.mid(dot) == QLatin1String(".eml"))
        cmbemail->setEnabled(false);
}

void frmReport::refreshCaption()
{
    // The editor shows "*Absences" while there are unsaved edits; the prompt's title has no star.
    if (m_editor)
        setWindowTitle((m_changed ? QStringLiteral("*") : QString()) + txtname->text());
    else
        setWindowTitle(QStringLiteral("Generate Report: ") + txtname->text());
    const bool hasSql = holdsText(txtsql->toPlainText());
    // Rows still being built let OK say what they lack.
    const bool building = !qpanel->conditionGaps().empty();
    // The first reason that applies is given, in the order name, SQL, no change, and an empty text
    // means there is none. A named, changed report with no SQL but an unfinished condition gets
    // past all three, and okClicked then lists the gaps through panelComplete.
    Routines::allowCommand(
        *btnOK, !holdsText(txtname->text()) ? QStringLiteral("Enter the Report Name.")
                : !hasSql && !building ? QStringLiteral("Enter the SQL of the chosen Data Extract.")
                : !m_changed           ? QStringLiteral("Nothing has been changed.")
                                       : QString());
    // Depends on the SQL alone, so the export is also offered for a report that is unchanged or
    // has no name yet.
    cmddesigndb->setEnabled(hasSql);
}
