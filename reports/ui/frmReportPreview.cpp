// The report preview window.
#include "reports/ui/frmReportPreview.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/EventGuard.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/frmback.h"
#include "lists/IconTheme.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "reports/KeyNames.h"
#include "reports/TemplateExtracts.h"
#include "reports/cReportTables.h"
#include "reports/ui/ReportPrinter.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QHostInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Takes the recordset over from its single owner, so that tables of the main report and of its
// subreports can hold the same rows together.
std::shared_ptr<Db::Recordset> shared(std::unique_ptr<Db::Recordset> rows)
{
    return std::shared_ptr<Db::Recordset>(rows.release());
}

} // namespace

// Closing the window deletes it. One that is never closed, for instance because setup returned
// false, has to be deleted by whoever made it.
frmReportPreview::frmReportPreview(QWidget* owner) : QWidget(owner, Qt::Window)
{
    WindowKinds::mark(this, ReportPreviewKind);
    setAttribute(Qt::WA_DeleteOnClose);
    m_sizeLimit.setupKind(this);

    ctb = new QToolBar(this);
    ctb->setObjectName(QStringLiteral("ctb"));
    ctb->setWindowTitle(QStringLiteral("MainBar"));
    // The key becomes the action's object name, which ctb_ButtonClick compares to choose the
    // command: a key changed here must change there too. An entry with a null key is a separator.
    const struct
    {
        const char* key;
        const char* tip;
        const char* icon;
    } buttons[] = {{"print", "Print Report", "printer"},
                   {"printsetup", "Printer Setup", "printsetup"},
                   {nullptr, nullptr, nullptr},
                   {"export", "Export to File", "export"}};
    for (const auto& b : buttons) {
        if (!b.key) {
            ctb->addSeparator();
            continue;
        }
        QAction* action = ctb->addAction(IconTheme::icon(QString::fromLatin1(b.icon)),
                                         QString::fromLatin1(b.tip));
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
    }
    connect(ctb, &QToolBar::actionTriggered, this, &frmReportPreview::ctb_ButtonClick);

    // Serves the viewer on screen; paper output goes through ReportPrinter. The viewer does not
    // own a printer handed to it, so the destructor deletes both, the viewer first.
    m_previewPrinter = new QPrinter(QPrinter::ScreenResolution);
    crv = new QPrintPreviewWidget(m_previewPrinter, this);
    crv->setObjectName(QStringLiteral("crv"));
    // A page fitted to the viewer's width makes its own height: where that comes within a
    // scroll bar's breadth of the viewer's, a vertical bar that came and went as the page was
    // fitted again would never rest. Kept in place, it leaves the width the fit reads alone.
    if (auto* view = crv->findChild<QAbstractScrollArea*>())
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewer holds no pages itself: each updatePreview makes it ask for them through this
    // signal.
    connect(crv, &QPrintPreviewWidget::paintRequested, this, &frmReportPreview::crv_paintRequested);

    // The toolbar across the top, the viewer filling the rest as the window is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ctb);
    layout->addWidget(crv, 1);
}

frmReportPreview::~frmReportPreview()
{
    // A preview unloaded without being closed (set-up failed, printed directly) lets go too.
    if (m_sizeLimit.holdsWindow())
        m_sizeLimit.unSet();
    // The viewer paints through the printer until it goes.
    delete crv;
    delete m_previewPrinter;
}

// The parent comes from the start-up hook, or there is none when no hook is set. hostName later
// looks at that parent.
frmReportPreview* frmReportPreview::create()
{
    const auto& make = StartupHooks::hooks().createBackgroundWindow;
    return new frmReportPreview(make ? make() : nullptr);
}

// Made at first use and then kept, so the toolbar's printer setup works on the same settings that
// setup initialized.
cPrinterSettings& frmReportPreview::printerSettings()
{
    if (!m_printerSettings)
        m_printerSettings = std::make_unique<cPrinterSettings>();
    return *m_printerSettings;
}

// Without a parent, or with one of another class, the cast gives null and the machine's own name
// is used.
QString frmReportPreview::hostName() const
{
    if (const auto* back = qobject_cast<const frmback*>(parentWidget()))
        return back->localHostName();
    return QHostInfo::localHostName();
}

// True only when the preview is ready to be shown. False covers a cancelled printer dialog,
// missing extracts, an error already reported and also a direct print that went through, so a
// caller cannot read it as failure.
bool frmReportPreview::setup(const QString& reportKey, const QString& reportName,
                             const QString& templatePath, std::shared_ptr<cReportTables> extracts,
                             bool& directPrint, const QString& emailField)
{
    Q_UNUSED(emailField);
    try {
        setWindowTitle(reportName);
        // The report has to be open before the rest: the printer settings, the check for missing
        // extracts and the page layout all read myrpt.
        myrpt.emplace(Report::Report::open(templatePath));
        // Installed before Requery reads the pages, so that the extensions are in place when the
        // report is evaluated.
        KeyNames::install(myrpt->extensions());
        m_reportKey = reportKey;
        printerSettings().initialize(reportKey, Routines::gUser(), hostName());
        if (!directPrint) {
            bool cancelled = false;
            printerSettings().changePrinterSettings(this, *myrpt, false, &cancelled);
            // Only Cancel ends the preview: an unchanged OK goes on with the printer it had.
            if (cancelled)
                return false;
        }
        // Comes before Requery, which lays the pages out: settings applied later would not show in
        // m_pages.
        printerSettings().apply(*myrpt);
        if (!Requery(std::move(extracts)))
            return false;
        if (directPrint) {
            // Prints the pages Requery has just read. The false that follows tells the caller
            // there is no window to show.
            ReportPrinter::print(m_pages, myrpt->pageSetup());
            return false;
        }
        crv->setZoomMode(QPrintPreviewWidget::FitToWidth);
        crv->updatePreview();
        return true;
    } catch (const talvora::Error& e) {
        qCWarning(lcReports) << "report" << reportName << "could not be set up: error" << e.code()
                             << e.message();
        Dialogs::ask({QStringLiteral("Error %1").arg(e.code()), e.message(),
                      Dialogs::Icon::Critical, Dialogs::Ok});
    } catch (const std::exception& e) {
        // Exceptions of other types carry no error number, so the message shows 0.
        qCWarning(lcReports) << "report" << reportName << "could not be set up:" << e.what();
        Dialogs::ask({QStringLiteral("Error 0"), QString::fromUtf8(e.what()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
    }
    return false;
}

// Binds fresh rows to the report and lays it out again. Called with null, it reuses the extracts
// of the previous call; with none so far, an empty collection lets the check below name what the
// template needs.
bool frmReportPreview::Requery(std::shared_ptr<cReportTables> extracts)
{
    if (extracts)
        m_extracts = std::move(extracts);
    if (!m_extracts)
        m_extracts = std::make_shared<cReportTables>();
    // Opens the recordsets that compareSetDataSource hands to the report's tables, so it must run
    // before the binding.
    m_extracts->openrecordsets();
    const QList<TemplateExtracts::Needed> missing =
        TemplateExtracts::missing(TemplateExtracts::needed(*myrpt), *m_extracts);
    if (!missing.isEmpty()) {
        qCWarning(lcReports) << "report" << windowTitle() << "lacks" << missing.size()
                             << "data extracts; not printed";
        Dialogs::inform(QStringLiteral("Missing extract"),
                        TemplateExtracts::missingText(windowTitle(), missing),
                        Dialogs::Icon::Warning);
        // Left before anything is bound or read, so m_pages stays as it was.
        return false;
    }
    Db::Connection& conn = DBCalls::gConn();
    // Opened once for each run and shared by all parts of the report that use the table. Deleted
    // arts and those not marked for display are left out.
    const auto art = shared(conn.openNative(
        QStringLiteral("select * from art where deleted is null and display order by name")));
    const auto pictures =
        shared(conn.openNative(QStringLiteral("select * from pictures where deleted is null")));
    // Every table, subreports included, is bound before the pages are read from them.
    setSubDataSource(myrpt->root(), art, pictures, *m_extracts);
    readPages();
    return true;
}

// Calls itself for each subreport, so tables at any depth are bound. Table numbers start at 1.
void frmReportPreview::setSubDataSource(Report::ReportPart& part,
                                        const std::shared_ptr<Db::Recordset>& art,
                                        const std::shared_ptr<Db::Recordset>& pictures,
                                        const cReportTables& extracts)
{
    for (int i = 1; i <= part.tableCount(); ++i)
        compareSetDataSource(part, i, art, pictures, extracts);
    for (Report::ReportPart* sub : part.subreports())
        setSubDataSource(*sub, art, pictures, extracts);
}

// Finds the rows for one table. The names art and pictures are taken first and in any case, so an
// extract called "Art" is never bound to a table of that name; extract names must match exactly.
void frmReportPreview::compareSetDataSource(Report::ReportPart& part, int index,
                                            const std::shared_ptr<Db::Recordset>& art,
                                            const std::shared_ptr<Db::Recordset>& pictures,
                                            const cReportTables& extracts)
{
    const Report::Table& table = part.table(index);
    if (table.name.compare(QStringLiteral("art"), Qt::CaseInsensitive) == 0) {
        part.bind(index, art);
        return;
    }
    if (table.name.compare(QStringLiteral("pictures"), Qt::CaseInsensitive) == 0) {
        part.bind(index, pictures);
        return;
    }
    auto find = [&extracts](const QString& name) -> std::shared_ptr<Db::Recordset> {
        for (int i = 1; i <= extracts.numtables(); ++i) {
            const cReportTableType* extract = extracts.table(i);
            // Deleted extracts remain in the collection, so they are passed over here; otherwise
            // one could hide a live extract of the same name.
            if (!extract->deleted && extract->tablename == name)
                return extract->r;
        }
        return nullptr;
    };
    // The location goes first because a table's name can be an alias: a table named Visits_1 with
    // location Visits gets the extract Visits. Its own name is tried only when the location yields
    // no rows.
    std::shared_ptr<Db::Recordset> rows = find(table.location);
    if (!rows)
        rows = find(table.name);
    part.bind(index, rows);
}

// Lays the report out with its current page setup and keeps the result in m_pages, from which the
// viewer, the direct print and the PDF export all draw. Whatever changes the data or the paper has
// to call this to be seen.
void frmReportPreview::readPages()
{
    m_pages = myrpt->read();
    crv->updatePreview();
}

void frmReportPreview::crv_paintRequested(QPrinter* printer)
{
    EventGuard::run(lcReports(), [&] {
        // The viewer can ask for a paint before any pages have been read; nothing is drawn then.
        if (m_pages.pageCount() > 0)
            m_pages.print(*printer);
    });
}

void frmReportPreview::ctb_ButtonClick(QAction* button)
{
    const QString key = button->objectName();
    if (key == u"print")
        EventGuard::run(lcReports(), [this] { printReport(); });
    else if (key == u"printsetup")
        EventGuard::run(lcReports(), [this] { printSetup(); });
    else if (key == u"export")
        EventGuard::runLogged(lcReports(), QStringLiteral("the report export"),
                              [this] { exportReport(); });
}

void frmReportPreview::printReport()
{
    // The dialog opens with the values of the report's current page setup. No choice means it was
    // cancelled, and nothing is printed.
    const auto choice = Dialogs::provider().print(QStringLiteral("Print"),
                                                  ReportPrinter::choiceOf(myrpt->pageSetup()));
    if (!choice)
        return;
    // A copy, so that applying the choice leaves the report's own setup alone.
    Report::PageSetup page = myrpt->pageSetup();
    ReportPrinter::applyChoice(*choice, page);
    // Laid out anew on the paper chosen, for this print only: the preview keeps its own.
    ReportPrinter::print(myrpt->read(page), page);
}

void frmReportPreview::printSetup()
{
    const auto result = printerSettings().changePrinterSettings(this, *myrpt, true);
    // Other answers keep the pages already laid out.
    if (result == cPrinterSettings::StoredDefault || result == cPrinterSettings::ThisTimeOnly)
        readPages(); // the paper may have changed
}

// Writes the pages as the preview shows them; paper chosen for a single print in printReport has
// no effect here. A window titled "Attendance" suggests "Attendance.pdf", and an empty file name
// means the dialog was cancelled.
void frmReportPreview::exportReport()
{
    const QString file = Dialogs::provider().saveFile({QStringLiteral("Export to File"), QString(),
                                                       QStringLiteral("PDF files (*.pdf)"),
                                                       windowTitle() + QStringLiteral(".pdf")});
    if (!file.isEmpty())
        m_pages.writePdf(file);
}

void frmReportPreview::closeEvent(QCloseEvent* event)
{
    // Released here for a window that is closed; the destructor asks holdsWindow first, so it does
    // not release a second time.
    m_sizeLimit.unSet();
    QWidget::closeEvent(event);
}
