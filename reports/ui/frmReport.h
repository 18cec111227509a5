// The editor of one report definition: its name, template file, prompt flag, e-mail field and
// data extracts, each extract built on the query panel, previewed on the Results page and shown
// as SQL. Saving writes the report row and its extracts together or not at all.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/UnsavedWork.h"
#include "lists/ui/cLimitWindowSize.h"
#include "reports/QueryHost.h"
#include "reports/cReportTables.h"

#include <QLoggingCategory>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcReportWindow)

class QCheckBox;
class QComboBox;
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
                  public UnsavedWork,
                  public QueryHost
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow ReportWindow ReportParameterSource UnsavedWork)
public:
    explicit frmReport(QWidget* parent = nullptr);
    ~frmReport() override;

    // --- ReportWindow
    QString reuseKey() const override { return reportkey; }
    bool setreport(const QString& key) override;
    void duplicate() override;
    void setparentk(const QString& folderKey) override { parentk = folderKey; }

    // --- Parameters: while a report is defined every parameter holds.
    QString makesqlparam(const QString& name, const QString& field) const override;

    bool mayclose() override;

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
    QObject* parameterSource() override { return this; }

    // The extract list's commands: 1 a new extract, 2 the first selected one deleted.
    void extractCommand(int command);
    // Checks the template's place and saves; false keeps the window open.
    bool saveReport();
    bool isChanged() const { return m_changed; }
    QString reportKey() const { return reportkey; }

    QLineEdit* txtname;
    QLineEdit* txtfile;
    QPushButton* cmdfile;
    QPushButton* cmdedit;
    QCheckBox* chkprompt;
    QTreeWidget* tlsttables;
    QTabWidget* tabs;
    QueryPanel::QueryPanelWidget* qpanel;
    QTableWidget* tlstresults;
    QLabel* lblresults;
    QComboBox* cmbrows;
    QPushButton* Command1;
    QPlainTextEdit* txtsql;
    QComboBox* cmbemail;
    QPushButton* cmddesigndb;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each list row keeps the index of its extract in the collection under this role.
    static constexpr int ExtractIdRole = Qt::UserRole + 1;
    static bool holdsText(const QString& text);
    // Never built ("-" is a new extract's placeholder): nothing to save or export.
    static bool unbuilt(const cReportTableType& extract);

    void markChanged();
    void refreshCaption();
    void storeExtract();
    void loadExtract(QTreeWidgetItem* row);
    void newExtract();
    void loadExtractList();
    void enableExtractControls();
    QTreeWidgetItem* addExtractRow(const QString& caption, int index);
    int previewRows() const;
    bool checkedSave();
    void showExtractMenu(const QPoint& at);
    void pickFile();
    void editFile();

    QString reportkey;
    QString parentk;
    QString m_lastSQL;
    bool m_changed = false;
    bool m_loading = false;
    bool m_clearImported = false;
    QString m_storedEmail;
    cReportTables m_tables;
    cLimitWindowSize m_sizeLimit;
};
