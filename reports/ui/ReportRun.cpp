/*
 * Takes a stored report from its key to its output: the row is read, the template found, the
 * extracts loaded, the prompt asked and the parameters filled in, and then the template's ending
 * selects export, merge or preview. The prompt has to come before the parameters because it may
 * change the extracts and the template. Steps made elsewhere are reached through one shared set of
 * functions, and a missing one raises an error that the run shows as a message. The icon lookup
 * and the printing of a list stand apart from this path.
 */
#include "reports/ui/ReportRun.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ReportParameters.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "reports/cReportTables.h"
#include "reports/reporting.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/frmReportPreview.h"

#include <QPagedPaintDevice>
#include <QTextDocument>
#include <memory>

namespace reporting {
namespace {

void templateMissing(const QString& file)
{
    Dialogs::ask({QStringLiteral("Report Formatting Template Missing"),
                  QStringLiteral("The report format file '") + file +
                      QStringLiteral("' could not be found."),
                  Dialogs::Icon::Information, Dialogs::Ok});
}

// A step of the road that is not part of the program yet.
[[noreturn]] void stepMissing(const QString& what)
{
    throw talvora::Error(QStringLiteral("This report needs %1, which this version of Talvora "
                                        "cannot do yet.")
                             .arg(what));
}

// An empty file name means a report without a template and goes to the data export, where the path
// is not used. Otherwise the last four characters decide, whatever their case; an ending not named
// here produces no output.
void dispatch(const QString& key, const QString& name, const QString& file, const QString& path,
              const std::shared_ptr<cReportTables>& extracts, QWidget* caller, bool directPrint,
              const QVariant& email)
{
    const RunSteps& steps = runSteps();
    if (file.isEmpty()) {
        if (!steps.exportdata)
            stepMissing(QStringLiteral("the data export"));
        steps.exportdata(name, *extracts, caller);
        return;
    }
    const QString ending = file.right(4).toLower();
    if (ending == QLatin1String(".rtf") || ending == QLatin1String(".doc")) {
        // The merge step takes the SQL of a single extract, so a report with none is refused here
        // as well as one with several. This also guarantees that table(1) exists below.
        if (extracts->numtables() != 1) {
            Dialogs::ask({QStringLiteral("Merge Error"),
                          QStringLiteral("Error: You can only use a single data extract for "
                                         "merging with word and email. Merge Cancelled."),
                          Dialogs::Icon::Warning, Dialogs::Ok});
            return;
        }
        if (!steps.merge)
            stepMissing(QStringLiteral("the mail merge"));
        steps.merge(key, name, path, extracts->table(1)->sql, directPrint, email);
    } else if (ending == QLatin1String(".rpt")) {
        previewreport(key, name, path, extracts, directPrint, email.toString());
    }
}

// Shown and, for a child row, under rows that are all expanded.
bool rowOnScreen(const Grid& grid, int row)
{
    if (!grid.isRowShown(row))
        return false;
    // Climbs from parent to parent until parentRow gives a negative number at the top. One
    // collapsed ancestor is enough to hide the row: a row in an expanded group that itself lies
    // inside a collapsed group is not on screen.
    for (int parent = grid.parentRow(row); parent >= 0; parent = grid.parentRow(parent)) {
        if (!grid.isExpanded(parent))
            return false;
    }
    return true;
}

// Answers as the window does, noting whether a report asked for the selected members while the
// window had none selected: such a report would come out empty.
class SelectedMembersWatch : public ReportParameterSource
{
public:
    explicit SelectedMembersWatch(ReportParameterSource& window) : m_window(window) {}
    // Hands on the window's answer unchanged and merely takes note of it. The note is mutable
    // because the interface asks through a const method, and once set it stays set, whatever is
    // asked later.
    QString makesqlparam(const QString& name, const QString& field) const override
    {
        const QString answer = m_window.makesqlparam(name, field);
        if (name.compare(QLatin1String("Student"), Qt::CaseInsensitive) == 0 &&
            answer == ReportParams::none())
            m_noneSelected = true;
        return answer;
    }
    bool noneSelected() const { return m_noneSelected; }

private:
    ReportParameterSource& m_window;
    mutable bool m_noneSelected = false;
};

// The same for a window that makes the attendance matrix, which it still makes.
class SelectedMembersMatrixWatch : public SelectedMembersWatch, public AttendanceMatrixSource
{
public:
    // Both references normally lead to the same window, seen through its two interfaces. Neither
    // is owned, so the window must outlive the watch.
    SelectedMembersMatrixWatch(ReportParameterSource& window, AttendanceMatrixSource& matrix)
        : SelectedMembersWatch(window), m_matrix(matrix)
    {}
    void rebuildAttendMatrix() override { m_matrix.rebuildAttendMatrix(); }

private:
    AttendanceMatrixSource& m_matrix;
};

// The watch stands in for the window, so it has to offer the same interfaces. Behind a plain
// watch, code that looks for an AttendanceMatrixSource in the parameters would no longer find one.
std::unique_ptr<SelectedMembersWatch> watchSelection(ReportParameterSource& window)
{
    if (auto* matrix = dynamic_cast<AttendanceMatrixSource*>(&window))
        return std::make_unique<SelectedMembersMatrixWatch>(window, *matrix);
    return std::make_unique<SelectedMembersWatch>(window);
}

} // namespace

// The one instance is made on first use, so steps can be installed from other files without regard
// to the order of static initialisation. Its functions are empty until someone assigns them, which
// is why callers test a step before calling it.
RunSteps& runSteps()
{
    static RunSteps steps;
    return steps;
}

void runreport(const QString& key, QWidget* caller, ReportParameterSource& parameters,
               bool directPrint)
{
    const std::optional<ReportRow> row = readReport(DBCalls::gConn(), key);
    if (!row)
        return;
    QString file = row->file;
    QVariant email = row->email;
    QString path;
    if (!file.isEmpty()) {
        // Looked up before the extracts are loaded, so a missing template ends the run before that
        // work is done. Without a template the path stays empty and the run continues towards the
        // data export.
        path = templatePath(file);
        if (path.isEmpty())
            return templateMissing(file);
    }
    try {
        // Shared because the preview takes the extracts over and stays open after this function
        // has returned.
        auto extracts = std::make_shared<cReportTables>();
        extracts->setReportk(key);
        extracts->queryLoad();
        if (!directPrint && row->prompt) {
            if (!runSteps().prompt)
                stepMissing(QStringLiteral("its prompt"));
            // The prompt receives the file by reference. A changed name needs a new path, or the
            // preview would open the old template; a name the prompt has cleared needs none,
            // because dispatch then exports the data.
            const QString asked = file;
            if (runSteps().prompt(caller, key, row->name, *extracts, file, email) == 0)
                return;
            if (file != asked && !file.isEmpty()) {
                path = templatePath(file);
                if (path.isEmpty())
                    return templateMissing(file);
            }
        }
        // The watch covers the whole substitution, since noneSelected() can be trusted only after
        // the last placeholder has been answered.
        const std::unique_ptr<SelectedMembersWatch> watched = watchSelection(parameters);
        extracts->doSQLSubst(*watched, row->name);
        // Direct printing goes on without the message, so that a run with nobody at the screen is
        // not held up by a dialog.
        if (watched->noneSelected() && !directPrint) {
            Dialogs::ask({row->name,
                          QStringLiteral("This report is of the members selected in the list, "
                                         "and none is selected. Select the members to report "
                                         "on, then choose the report again."),
                          Dialogs::Icon::Information, Dialogs::Ok});
            return;
        }
        dispatch(key, row->name, file, path, extracts, caller, directPrint, email);
    } catch (const talvora::Error& e) {
        qCWarning(lcReports).noquote()
            << "the report" << key << "could not run: error" << e.code() << e.message();
        Dialogs::ask({row->name, QStringLiteral("Error %1 : %2").arg(e.code()).arg(e.message()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
    }
}

void previewreport(const QString& key, const QString& name, const QString& templatePath,
                   std::shared_ptr<cReportTables> extracts, bool directPrint,
                   const QString& emailField)
{
    BusyPointer busy;
    frmReportPreview* preview = frmReportPreview::create();
    bool direct = directPrint;
    // When setup returns false the preview was never shown and is still owned here, so it is
    // deleted at once. Otherwise it is shown and left to live as a window of its own.
    if (!preview->setup(key, name, templatePath, std::move(extracts), direct, emailField)) {
        delete preview;
        return;
    }
    preview->show();
}

QPixmap desticon(const QString& file, const QVariant& email)
{
    const int index = desticonindex(file, email);
    // A negative index stands for no icon and must not reach the image list; the caller gets a
    // null pixmap instead.
    return index < 0 ? QPixmap() : menus::gIcons().ItemPicture(index);
}

int desticonindex(const QString& file, const QVariant& email)
{
    return menus::iconIndex(destkind(file, email));
}

void printlist(Grid* grid)
{
    if (!grid)
        return;
    // Asked before the table is built, so cancelling costs nothing.
    const std::optional<Dialogs::PrinterChoice> choice =
        Dialogs::provider().print(QStringLiteral("Print"), Dialogs::PrinterChoice{});
    if (!choice)
        return;
    GridLevel& level = grid->headerLevel();
    // The visible columns are collected once and used for captions and rows alike, which keeps
    // each cell under its own caption.
    QList<int> columns;
    for (int c = 0; c < level.columnCount(); ++c) {
        if (level.column(c).isVisible())
            columns << c;
    }
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (int c : columns)
        html += QStringLiteral("<th>%1</th>").arg(grid->headerView(c).text.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!rowOnScreen(*grid, row))
            continue;
        html += QStringLiteral("<tr>");
        // Cell text is escaped so that "A < B" prints as written instead of being read as markup.
        // Each cell has its own arg() call with a single value, so a "%1" inside the text is not
        // taken for a place marker.
        for (int c : columns)
            html += QStringLiteral("<td>%1</td>").arg(grid->cellView(row, c).text.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    ReportPrinter::printOn(*choice, QStringLiteral("Print"),
                           [&](QPagedPaintDevice& device) { document.print(&device); });
}

} // namespace reporting
