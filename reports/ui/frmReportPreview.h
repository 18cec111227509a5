// The report preview: a report template filled with the rows of the report's data extracts,
// shown page by page, with Print, Printer Setup and Export to File. With the direct-print flag
// the report goes to its printer without a window.
#pragma once

#include "lists/ui/cLimitWindowSize.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "reports/ui/cPrinterSettings.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;
class cReportTables;

namespace Db {
class Recordset;
}

class frmReportPreview : public QWidget
{
    Q_OBJECT
public:
    // A top-level window owned by `owner` (the background window when made by create()).
    explicit frmReportPreview(QWidget* owner = nullptr);
    ~frmReportPreview() override;

    // A new preview owned by the program's background window.
    static frmReportPreview* create();

    // Prepares the window. True: the caller shows it. False: the caller unloads it, because
    // set-up failed (the error was shown and logged) or the report was printed directly.
    bool setup(const QString& reportKey, const QString& reportName, const QString& templatePath,
               std::shared_ptr<cReportTables> extracts, bool& directPrint,
               const QString& emailField = QString());
    // Reopens every extract (the ones given, or those held) and reads the report again. False,
    // after one message naming each extract the layout reads and the report lacks, with its
    // columns, when any is missing: nothing is read then.
    bool Requery(std::shared_ptr<cReportTables> extracts = nullptr);
    // Binds every table of a report or sub-report and, in turn, of its sub-reports.
    void setSubDataSource(Report::ReportPart& part, const std::shared_ptr<Db::Recordset>& art,
                          const std::shared_ptr<Db::Recordset>& pictures,
                          const cReportTables& extracts);
    // Binds table `index` (from 1): art, pictures, else the extract named like the table's
    // location, then like its name; to no rows when there is none.
    void compareSetDataSource(Report::ReportPart& part, int index,
                              const std::shared_ptr<Db::Recordset>& art,
                              const std::shared_ptr<Db::Recordset>& pictures,
                              const cReportTables& extracts);

    // The open report (`myrpt`) and its pages as shown; none before set-up.
    Report::Report* report() { return myrpt ? &*myrpt : nullptr; }
    const Report::Document& pages() const { return m_pages; }
    const QString& reportKey() const { return m_reportKey; }
    cPrinterSettings& printerSettings();
    const std::shared_ptr<cReportTables>& extracts() const { return m_extracts; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void ctb_ButtonClick(QAction* button);
    void crv_paintRequested(QPrinter* printer);

private:
    void readPages();
    void printReport();
    void printSetup();
    void exportReport();
    QString hostName() const;

    std::optional<Report::Report> myrpt;
    Report::Document m_pages;
    QString m_reportKey;
    std::unique_ptr<cPrinterSettings> m_printerSettings;
    std::shared_ptr<cReportTables> m_extracts;
    cLimitWindowSize m_sizeLimit;
    QToolBar* ctb = nullptr;
    QPrintPreviewWidget* crv = nullptr;
    QPrinter* m_previewPrinter = nullptr;
};
