/*
 * Shows report folders and reports as one tree grid and writes edits made in its cells back to the
 * library. refill_reports fills the grid by walking the levels through fillLevel, and each row
 * added carries a key, its kind (folder or report) and a sort text. Edits, double clicks and menus
 * read those row values again to decide what they apply to. The columns have to be defined before
 * the first fill, because the window kind cells are reached by column position or by column key.
 * The set of matrix reports is read at each refill and decides which check boxes a report row
 * shows.
 */
#include "reports/ui/frmReports.h"

#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/appIcon.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusContext.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Twips.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "reports/ReportLibrary.h"
#include "reports/reporting.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReportLibrary, "talvora.reports.library")

namespace {

// The same names serve as grid row values and as what the recordset gives: "k" is also the key
// field, and "folder" and "report" are compared with its type field.
const QString kRowKey = QStringLiteral("k");
const QString kRowIs = QStringLiteral("is");
const QString kRowFolder = QStringLiteral("folder");
const QString kRowReport = QStringLiteral("report");
// Folders before reports, each by name.
const QString kRowOrder = QStringLiteral("libraryorder");

// Builds the text a row is sorted by: folder "Youth" gives "0youth" and report "Adults" gives
// "1adults", so the digit decides before the name does. Lower case keeps capitals from affecting
// the order.
QString libraryOrder(bool folder, const QString& name)
{
    return (folder ? QStringLiteral("0") : QStringLiteral("1")) + name.toLower();
}

// Earlier sort keys are dropped so that the order text is the only one. Called once the rows are
// in, since refill_reports keeps sorting off while it fills.
void sortLibrary(GridLevel& level)
{
    level.clearSortKeys();
    level.setSortKey(0, kRowOrder);
    level.setSorting(GridLevel::SortingOn);
}

} // namespace

// The size is given in twips, 1440 to the inch, so 12600 is 8.75 inches wide. Form_Load runs in
// the body, when the base class and its grid already exist.
frmReports::frmReports(QWidget* parent)
    : MainListFrame(ReportsKind, lcReportLibrary(),
                    {.listName = QStringLiteral("tlstReports"),
                     .size = {Twips::toPixels(12600), Twips::toPixels(6000)}},
                    parent)
{
    WindowKinds::mark(this, ReportsKind);
    setWindowTitle(QStringLiteral("Reports"));
    Form_Load();
}

// The columns come before the fill, which writes into them. The fill is last, and an exception
// from it leaves the constructor, so no window is made.
void frmReports::Form_Load()
{
    appIcon::setWindowIcon(this, QStringLiteral("printer"));
    ListCode::listStyle(grid(), false, false);
    defineColumns();
    menus::buildMenuBar(menus::ReportLibraryBar, menubar(), this);
    showMenuBar();
    wireDrag();
    menus::setupReportEditMenu(m_pop, this);
    refill_reports();
}

// Lays out the name column and one check box column for each window kind. Kind i stands at
// kFirstKindColumn + i, and showKindBoxes and kindTicked count on that order to get from a column
// to its kind.
void frmReports::defineColumns()
{
    Grid& g = grid();
    g.clear();
    GridLevel& level = g.allLevels();
    const auto& kinds = ReportLibrary::windowKinds();
    level.setColumnCount(kFirstKindColumn + int(kinds.size()));
    ListCode::addCol(level, {.column = kNameColumn,
                             .caption = QStringLiteral("Name"),
                             .key = QStringLiteral("name"),
                             .width = 3000,
                             .editorKind = 0,
                             .editStart = GridEditSettings::CurrentCell,
                             .alignment = 2});
    level.headerCell(kNameColumn).style().picture = IconTheme::icon(QStringLiteral("a2z"));
    int column = kFirstKindColumn;
    for (const ReportLibrary::WindowKindColumn& kind : kinds) {
        // The kind's key becomes the column key, by which addReportRow finds the cell to tick from
        // a row's appliesto value.
        ListCode::addCol(level, {.column = column,
                                 .caption = QLatin1String(kind.caption),
                                 .key = QLatin1String(kind.key),
                                 .width = 900,
                                 .editorKind = GridEditSettings::CheckBox,
                                 .editStart = GridEditSettings::SingleClick,
                                 .alignment = 5});
        GridStyle& header = level.headerCell(column).style();
        header.picture = IconTheme::icon(QLatin1String(kind.icon));
        header.pictureAlignment = Qt::AlignCenter;
        ++column;
    }
}

// --- The tree --------------------------------------------------------------------------------

void frmReports::refill_reports()
{
    Grid& g = grid();
    GridLevel& all = g.allLevels();
    g.setRedraw(false);
    // Rows are filled in by row number just after they are added, so sorting must not move them in
    // the meantime.
    all.setSorting(GridLevel::SortingOff);
    int ignored = -1;
    // Open folders are noted by key, because row numbers do not outlive the clear below. The
    // current row is remembered separately, by key and kind, so a folder and a report with equal
    // keys are not confused.
    m_expanded.recordListStateDeep(g, ignored, kRowKey);
    const int current = g.currentRow();
    const QString currentIs = current >= 0 ? g.text(current, kRowIs) : QString();
    const QString currentKey = current >= 0 ? g.text(current, kRowKey) : QString();

    g.clear();
    try {
        // Read before any row is added, because showKindBoxes looks each report up in this set.
        m_matrixReports = ReportLibrary::attendanceMatrixReports();
        fillLevel(-1, QString());
    } catch (...) {
        // What was read is shown.
        sortLibrary(all);
        // Redraw has to come back on here as well, or the list would stay frozen after a failed
        // read.
        g.setRedraw(true);
        throw;
    }
    sortLibrary(all);
    m_expanded.resetListStateDeep(g, -1, kRowKey);
    if (!currentKey.isEmpty()) {
        // Searched after sorting and reopening, when the rows have their final places. If the row
        // is no longer there, no current row is set here.
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, kRowKey) == currentKey && g.text(row, kRowIs) == currentIs) {
                g.setCurrentRow(row);
                break;
            }
        }
    }
    g.setRedraw(true);
}

// Calls itself for each folder found and ends at levels that hold no folders. An empty folder key
// stands for the top level.
void frmReports::fillLevel(int parentRow, const QString& parentFolderKey)
{
    // Ids are kept because row numbers shift as children are added. With folders at rows 0 and 1,
    // three children under the first push the second to row 4, and its id still finds it.
    QList<std::pair<int, QString>> folders; // row id, key
    {
        const auto rows = ReportLibrary::openLevel(parentFolderKey);
        while (!rows->eof()) {
            if (rows->textOr(QStringLiteral("type"), {}) == kRowFolder) {
                const int row = addFolderRow(parentRow, *rows);
                folders.append({grid().rowId(row), grid().text(row, kRowKey)});
                rows->moveNext();
            } else {
                // No moveNext here: addReportRow has already moved past the report's rows, and
                // another step would skip the next entry.
                addReportRow(parentRow, *rows);
            }
        }
    }
    // Each level is read after the one above is closed, so one statement is open at a time.
    for (const auto& [id, key] : folders)
        fillLevel(grid().rowOfId(id), key);
}

int frmReports::addFolderRow(int parentRow, const Db::Recordset& rows)
{
    Grid& g = grid();
    const QString name = rows.textOr(QStringLiteral("name"), {});
    const int row = parentRow < 0 ? g.addRow(name) : g.addChildRow(parentRow, name);
    g.setValue(row, kRowKey, rows.textOr(kRowKey, {}));
    g.setValue(row, kRowIs, kRowFolder);
    g.setValue(row, kRowOrder, libraryOrder(true, name));
    GridStyle& look = g.rowStyle(row);
    look.picture = IconTheme::icon(QStringLiteral("folder"));
    look.bold = true;
    const int columns = g.columnLevelOfRow(row).columnCount();
    // A folder is not offered on any window, so its kind cells get the style showKindBoxes uses
    // where there is no box.
    for (int column = kFirstKindColumn; column < columns; ++column)
        ListCode::setTreeStyle(g.cell(row, column));
    return row;
}

// Turns a run of records with the same key into one grid row. A report offered on three window
// kinds comes as three records: the first gives name and picture, each one ticks a box, and the
// recordset is left on the record after them.
int frmReports::addReportRow(int parentRow, Db::Recordset& rows)
{
    Grid& g = grid();
    const QString key = rows.textOr(kRowKey, {});
    const QString name = rows.textOr(QStringLiteral("name"), {});
    const int row = parentRow < 0 ? g.addRow(name) : g.addChildRow(parentRow, name);
    g.setValue(row, kRowKey, key);
    g.setValue(row, kRowIs, kRowReport);
    g.setValue(row, kRowOrder, libraryOrder(false, name));
    // Only folders are renamed in place, so editing is turned off for this one name cell.
    g.cell(row, kNameColumn).style().edit.start = GridEditSettings::Never;
    const QString kind = reporting::destkind(rows.textOr(QStringLiteral("file"), {}),
                                             rows.value(QStringLiteral("email")));
    g.rowStyle(row).picture = kind.isEmpty() ? QIcon() : IconTheme::icon(kind);
    // The rows of one report follow each other, one for each window kind it is offered on.
    for (; !rows.eof() && rows.textOr(kRowKey, {}) == key &&
           rows.textOr(QStringLiteral("type"), {}) == kRowReport;
         rows.moveNext()) {
        // An empty value means the record names no window kind, so nothing is ticked.
        const QString appliesto = rows.textOr(QStringLiteral("appliesto"), {});
        if (!appliesto.isEmpty())
            g.cell(row, appliesto).setCheck(Qt::Checked);
    }
    // Must follow the loop, since the boxes shown depend on the ticks already set.
    showKindBoxes(row);
    return row;
}

// Goes over the kinds twice: first to learn whether any box is ticked, then to choose box or no
// box for each. A matrix report ticked only on Attendance shows that box alone; once it is
// unticked, nothing is offered and all the boxes come back.
void frmReports::showKindBoxes(int row)
{
    Grid& g = grid();
    const auto& kinds = ReportLibrary::windowKinds();
    const bool matrix = m_matrixReports.contains(g.text(row, kRowKey));
    bool offered = false;
    for (int i = 0; i < int(kinds.size()); ++i)
        offered |= g.cell(row, kFirstKindColumn + i).check() == Qt::Checked;
    for (int i = 0; i < int(kinds.size()); ++i) {
        GridCell cell = g.cell(row, kFirstKindColumn + i);
        const bool ticked = cell.check() == Qt::Checked;
        // A box still ticked stays, so the offer can be taken back.
        const bool box =
            !matrix || !offered || ticked ||
            QLatin1String(kinds[size_t(i)].key) == QLatin1String(ReportLibrary::AttendanceKind);
        if (box) {
            // The cell may have lost its box in an earlier pass, so its edit settings are reset
            // and an unticked state is set again.
            cell.style().edit = GridEditSettings();
            if (!ticked)
                cell.setCheck(Qt::Unchecked);
        } else {
            ListCode::setTreeStyle(cell);
        }
    }
}

// --- Edits in place --------------------------------------------------------------------------

void frmReports::listCellEdited(int row, int column)
{
    // Passes the edit on by column alone; the two handlers check for themselves that the row is of
    // their kind.
    if (row < 0)
        return;
    if (column == kNameColumn)
        folderRenamed(row);
    else if (column >= kFirstKindColumn)
        kindTicked(row, column);
}

// The cell already holds the new state when this runs, so the tick is read from it, stored, and
// turned back if storing fails.
void frmReports::kindTicked(int row, int column)
{
    Grid& g = grid();
    if (g.text(row, kRowIs) != kRowReport)
        return;
    GridCell cell = g.cell(row, column);
    const bool ticked = cell.check() == Qt::Checked;
    // Undoes the column layout: with the first kind in column 1, column 3 is the kind at index 2.
    const QString kind =
        QLatin1String(ReportLibrary::windowKinds()[size_t(column - kFirstKindColumn)].key);
    try {
        ReportLibrary::setWindowKind(g.text(row, kRowKey), kind, ticked);
    } catch (...) {
        // The box shows what is stored.
        cell.setCheck(ticked ? Qt::Unchecked : Qt::Checked);
        throw;
    }
    // One tick can change the other boxes of a matrix report, so the whole row is worked out
    // again.
    showKindBoxes(row);
}

void frmReports::folderRenamed(int row)
{
    Grid& g = grid();
    if (g.text(row, kRowIs) != kRowFolder)
        return;
    // The grid already shows the new text. For a blank one the refill brings back the stored name,
    // and nothing is written.
    const QString name = g.rowText(row);
    if (name.trimmed().isEmpty()) {
        // A folder keeps a name it can be found by.
        refill_reports();
        return;
    }
    try {
        ReportLibrary::renameFolder(g.text(row, kRowKey), name);
    } catch (const Db::RecordGoneError&) {
        // The folder gone since is taken off the list.
        refill_reports();
        throw;
    }
    // The sort text holds the old name until it is set here: renaming "Beta" to "Alpha" turns
    // "0beta" into "0alpha".
    g.setValue(row, kRowOrder, libraryOrder(true, name));
}

void frmReports::listDoubleClicked(int row)
{
    if (row >= 0 && grid().text(row, kRowIs) == kRowReport)
        Routines::openreport(grid().text(row, kRowKey), false, QString());
}

// --- Menus -----------------------------------------------------------------------------------

void frmReports::enablereportcommands(PopupMenu& menu, const Grid& grid)
{
    // Counts the reports apart from the whole selection, as folders may be selected too. With two
    // folders and one report, the report commands are enabled in the singular, New Folder is
    // disabled and Delete is enabled.
    const int selected = grid.selectedCount();
    int reports = 0;
    for (int i = 0; i < selected; ++i)
        reports += grid.text(grid.selectedRow(i), kRowIs) == kRowReport ? 1 : 0;
    // Index 0 means the menu has no such command, which lets the same rules serve both the menu
    // bar and the popup. The selection can only narrow what commandAvailable allows, and an empty
    // caption leaves the wording alone.
    auto set = [&menu](const char* key, bool enabled, const QString& caption) {
        const int index = menu.indexOfKey(QLatin1String(key));
        if (index == 0)
            return;
        menu.setEnabled(index, enabled && menus::commandAvailable(QLatin1String(key)));
        if (!caption.isEmpty())
            menu.setCaption(index, caption);
    };
    const bool one = reports == 1;
    set("editreport", reports > 0,
        one ? QStringLiteral("&Edit Report...") : QStringLiteral("&Edit Reports..."));
    set("exportreports", reports > 0,
        one ? QStringLiteral("Ex&port Report...") : QStringLiteral("Ex&port Reports..."));
    set("dupreport", reports > 0,
        one ? QStringLiteral("Duplicate Report...") : QStringLiteral("Duplicate Reports..."));
    set("newfolder", selected < 2, QString());
    // The Del key stays bound to the command.
    set("deletereport", selected > 0, QStringLiteral("&Delete...\tDEL"));
}

void frmReports::menuClicked(int index)
{
    QString parentKey;
    QString key;
    menus::menuClick(menubar(), index, parentKey, key, this, &grid(), QString(), QString());
}

void frmReports::menuOpening(int index)
{
    // The commands are set each time the Report menu opens, so they match the rows selected at
    // that moment.
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuReportTOP"))
        enablereportcommands(menubar(), grid());
}
