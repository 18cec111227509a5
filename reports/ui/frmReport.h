// The editor of one report definition: its name, template file, prompt flag, e-mail field and
// data extracts, each extract built on the query panel, previewed on the Results page and shown
// as SQL. Saving writes the report row and its extracts together or not at all.
// A fresh instance is also the run-time prompt of a report marked "prompt": the extracts of one
// run on the panel and a choice of destination, changed for that run only.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/RecordFrame.h"
#include "lists/ui/cLimitWindowSize.h"
#include "reports/QueryHost.h"
#include "reports/cReportTables.h"

#include <QLoggingCategory>
#include <QVariantList>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcReportWindow)

class QCheckBox;
class QComboBox;
class QDate;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace QueryPanel {
class QueryPanelWidget;
}

class frmReport : public QWidget,
                  public ReportWindow,
                  public ReportParameterSource,
                  public AttendanceMatrixSource,
                  public QueryHost,
                  public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(
        ReusableWindow ReportWindow ReportParameterSource AttendanceMatrixSource UnsavedWork)
public:
    explicit frmReport(QWidget* parent = nullptr);
    ~frmReport() override;

    // --- ReportWindow
    QString reuseKey() const override { return reportkey; }
    bool setreport(const QString& key) override;
    void duplicate() override;
    void setparentk(const QString& folderKey) override { parentk = folderKey; }

    // --- Parameters: while a report is defined every parameter holds, and attendance extracts
    // read ten sample rows for each graded member.
    QString makesqlparam(const QString& name, const QString& field) const override;
    void rebuildAttendMatrix() override;

    // --- The run-time prompt, on a fresh instance: shown modal over `owner` with `extracts`,
    // which the user's edits change in memory only. 1 when Generate was pressed, with `file`
    // and `email` fitted to the destination chosen; 0 when the run is cancelled.
    int PrintParams(QWidget* owner, const QString& key, const QString& name,
                    cReportTables& extracts, QString& file, QVariant& email);
    // The run's prompt step: PrintParams on an instance made and dropped for it.
    static int promptForRun(QWidget* owner, const QString& key, const QString& name,
                            cReportTables& extracts, QString& file, QVariant& email);

    // --- QueryHost
    QueryPanel::QuerySource& qp() override;
    void showResultsLabel(const QString& text) override;
    void showResultsGrid() override;
    void setSqlText(const QString& sql) override;
    bool designDatabaseEnabled() const override;
    QString lastSQL() const override { return m_lastSQL; }
    void setLastSQL(const QString& key) override { m_lastSQL = key; }
    void displayResultsHead(Db::Recordset& rows) override;
    void extractEmails(const QString& sql) override;
    ReportParameterSource& parameterSource() override { return *this; }

    // The extract list's commands: 1 a new extract, 2 the first selected one deleted.
    void extractCommand(int command);
    // Checks the template's place and saves; false keeps the window open.
    bool saveReport();
    // The report's own fields as the window shows them: name, template file, prompt, e-mail.
    QVariantList reportValues() const;
    // What a save compares with: the report's fields as stored now and as shown now.
    void rememberStoredReport();
    // After a save refused over a field changed elsewhere: the fields as stored.
    void showStoredReport();
    bool isChanged() const { return m_changed; }
    QString reportKey() const { return reportkey; }

    QWidget* pHeader;
    QLineEdit* txtname;
    QLineEdit* txtfile;
    QPushButton* cmdfile;
    QPushButton* cmdedit;
    QCheckBox* chkprompt;
    QTreeWidget* tlsttables;
    QTabWidget* tabs;
    QueryPanel::QueryPanelWidget* qpanel;
    // Over the panel when the extract's saved query cannot be shown on it, saying why.
    QLabel* lblquerynotice;
    QTableWidget* tlstresults;
    QLabel* lblresults;
    QComboBox* cmbrows;
    QPushButton* Command1;
    QPlainTextEdit* txtsql;
    QLabel* lblEmail;
    QComboBox* cmbemail;
    QPushButton* cmddesigndb;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // The prompt's edits belong to one run: nothing to keep.
    bool unsavedChanges() const override { return m_changed && m_editor; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override;
    void dropChanges() override { m_changed = false; }
    void recordClosed() override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Each list row keeps the index of its extract in the collection under this role.
    static constexpr int ExtractIdRole = Qt::UserRole + 1;
    // The list of extracts beside the panel, at first.
    static constexpr int kExtractsWidth = 180;
    static bool holdsText(const QString& text);
    // Never built ("-" is a new extract's placeholder): nothing to save or export.
    static bool unbuilt(const cReportTableType& extract);

    void markChanged();
    // What the rows the panel holds still lack, for the Results page and the message at OK.
    QString incompleteRowsText() const;
    // False, after a message naming each row the panel cannot write yet and showing the first.
    bool panelComplete();
    void refreshCaption();
    void storeExtract();
    void loadExtract(QTreeWidgetItem* row);
    void newExtract();
    // The extracts of the report loaded, or, with a collection, that collection itself.
    void loadExtractList(cReportTables* collection = nullptr);
    void enableExtractControls();
    QTreeWidgetItem* addExtractRow(const QString& caption, int index);
    int previewRows() const;
    bool checkedSave();
    void showExtractMenu(const QPoint& at);
    void pickFile();
    // Makes each data extract the chosen layout reads and the report lacks, with the columns the
    // layout names as result fields (for a merge letter, its one extract with the fields it
    // merges); an untouched first extract becomes the first of them.
    void fitExtractsToLayout();
    int liveExtracts() const;
    // A new report's first extract while nothing has been made of it yet; null when none.
    QTreeWidgetItem* untouchedExtract() const;
    void editFile();
    // Writes a list layout of the extracts into the reports folder, takes it as the report's
    // template and previews it. False, after a message, when there is nothing to lay out.
    bool makeListTemplate();
    void okClicked();
    void fillDestinations(const QString& file, const QVariant& email);
    void exportDesignDatabase();
    void insertAttendRow(const QString& member, const QString& level, const QString& classText,
                         const QDate& date, int day, bool attended);

    QString reportkey;
    QString parentk;
    QString m_lastSQL;
    bool m_changed = false;
    bool m_loading = false;
    bool m_clearImported = false;
    QString m_storedEmail;
    // A stored report's fields as read and as shown once filled: a save writes only those
    // edited, on condition that the file still holds what was read.
    QVariantList m_reportRead;
    QVariantList m_reportShown;
    cReportTables m_ownTables;
    // The extracts shown: the window's own, or in the prompt those of the run.
    cReportTables* m_tables = &m_ownTables;
    bool m_editor = true;
    int m_promptResult = 0;
    QString m_destination; // the prompt's entry chosen at Generate
    QEventLoop* m_promptLoop = nullptr;
    // Its own: the run's prompt is a window of no kind.
    cLimitWindowSize m_sizeLimit;
};
