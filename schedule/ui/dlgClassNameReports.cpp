// The Reports tab of the class-time editor: the reports produced on the days the class meets, a
// set number of minutes before it starts, each printed at once or shown on screen.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/cVBALImageList.h"
#include "lists/ui/DeleteKey.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cDrag.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusItems.h"
#include "menus/ui/menusServices.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "schedule/ClassReportSchedule.h"
#include "schedule/ui/dlgClassName.h"

namespace {

// An empty cell in this column means the row is not stored yet, which decides how deleteReportRows
// treats it.
const QString kKey = QStringLiteral("k");
const QString kReport = QStringLiteral("report");
const QString kActive = QStringLiteral("active");
const QString kBefore = QStringLiteral("before");
const QString kOutput = QStringLiteral("output");
// Column 0 holds the hidden key, so these count from 1 in the order of kReportColumns and must
// change along with it.
constexpr int kReportColumn = 1;
constexpr int kOutputColumn = 4;
// Stored rows the user removed stay in the grid, hidden under this filter value, until the save.
constexpr int kRemoved = 1;

// The second text of each entry is the column key, and has to match the constants above by which
// the cells are read and written.
const ListCode::ColumnDef kReportColumns[] = {
    {"Report", "report", 2000, "", 0, GridEditSettings::DropDown, GridEditSettings::SingleClick},
    {"Active", "active", 600, "", 5, GridEditSettings::CheckBox, GridEditSettings::SingleClick},
    {"Minutes Before", "before", 1300, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
    {"Output", "output", 2000, "", 0, GridEditSettings::DropDown, GridEditSettings::SingleClick},
};

} // namespace

// Lays out the grid before rows are added: the hidden key column, the visible columns, the two
// drop-down lists and the filter that hides removed rows.
void dlgClassName::setReportColumns()
{
    Grid& grid = tlstreports->grid();
    // One column more than the table defines, for the row key in column 0.
    GridLevel& level = ListCode::startColumns(grid, int(std::size(kReportColumns)) + 1);
    // At zero width the key travels with its row without being seen.
    level.setColumnWidth(0, 0);
    int column = 0;
    for (const ListCode::ColumnDef& def : kReportColumns)
        ListCode::defineColumn(level, ListCode::nextCol(column), def);
    fillReportList(level.column(kReportColumn).style().edit.list());
    fillOutputList(level.column(kOutputColumn).style().edit.list());
    grid.setFilterHidden(kRemoved, true);
}

// Sets the columns up again and adds a row for each report stored under this class time's key.
// Rows marked deleted in the table are left out, and drawing stays off until the method returns.
void dlgClassName::initReports()
{
    Grid& grid = tlstreports->grid();
    const GridRedrawOff quiet(grid);
    setReportColumns();
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT * FROM classReportSched Where classReportSched.classtimek = ? and "
                       "deleted is null "),
        {m_k});
    // A null minutesbefore becomes a blank cell, so that "not set" can be told from 0 minutes.
    for (; !rs->eof(); rs->moveNext())
        addReportRow(
            rs->text(kKey), rs->textOr(QStringLiteral("reportk"), {}), rs->boolValue(kActive),
            rs->isNull(QStringLiteral("minutesbefore")) ? QString()
                                                        : rs->text(QStringLiteral("minutesbefore")),
            rs->textOr(QStringLiteral("printoptions"), {}));
    grid.topLevel().setSorting(GridLevel::SortingOff);
}

// Used for stored rows and new ones alike. An empty key or report leaves its cell unset: the first
// marks the row as not stored, the second makes reportsConfigured refuse it. Returns the row's
// index so that the caller can open a cell in it.
int dlgClassName::addReportRow(const QString& key, const QString& reportKey, bool active,
                               const QString& minutesBefore, const QString& output)
{
    Grid& grid = tlstreports->grid();
    const int row = grid.addRow(QString());
    if (!key.isEmpty())
        grid.setValue(row, kKey, key);
    if (!reportKey.isEmpty())
        grid.setValue(row, kReport, reportKey);
    grid.cell(row, kActive).setCheck(active ? Qt::Checked : Qt::Unchecked);
    grid.setValue(row, kBefore, minutesBefore);
    grid.setValue(row, kOutput, output);
    return row;
}

// Takes the selected rows off the list. A row that was never stored is dropped at once; a stored
// one is only hidden, because saveReports must still hand over its key with the removed flag.
void dlgClassName::deleteReportRows()
{
    Grid& grid = tlstreports->grid();
    // Each pass shortens the selection, by removing the row or by deselecting it, so the first
    // selected row is always the next one to handle.
    while (grid.selectedCount() > 0) {
        const int row = grid.selectedRow(0);
        if (grid.text(row, kKey).isEmpty()) {
            grid.removeRow(row);
        } else {
            // Without this the hidden row would stay selected and the loop would not end.
            grid.setRowSelected(row, false);
            grid.setFilterValue(row, kRemoved);
        }
    }
}

// Offers the reports that are not deleted, by name. The item key is the report's own key, the same
// value that addReportRow puts in the cell and saveReports reads back.
void dlgClassName::fillReportList(GridDropDownList& list)
{
    list.clear();
    const QColor back = tlstreports->grid().backColour();
    // The icon lookup is a service that may not be set. Then, as for any negative index, the item
    // gets an empty icon.
    const auto& desticonindex = menus::services().desticonindex;
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from reports where deleted is null order by name"));
    for (; !rs->eof(); rs->moveNext()) {
        const int icon = desticonindex ? desticonindex(rs->textOr(QStringLiteral("file"), {}),
                                                       rs->value(QStringLiteral("email")))
                                       : -1;
        list.addItem(rs->text(kKey), icon < 0 ? QIcon() : menus::gIcons().ItemCopyOfIcon(icon),
                     rs->textOr(QStringLiteral("name"), {}))
            .backColour = back;
    }
}

// The item keys are the constants of ClassReportSchedule, so the cell holds the value to be saved
// and not the text shown.
void dlgClassName::fillOutputList(GridDropDownList& list)
{
    list.clear();
    const QColor back = tlstreports->grid().backColour();
    list.addItem(ClassReportSchedule::kDefaultPrinter, QIcon(),
                 QStringLiteral("to default printer"))
        .backColour = back;
    list.addItem(ClassReportSchedule::kScreen, QIcon(), QStringLiteral("to screen")).backColour =
        back;
}

// Every press goes to the drag helper first; the menu opens only when the right button is the only
// one reported. The position arrives in twips and is turned into pixels for the menu.
void dlgClassName::tlstreports_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                         double x, double y)
{
    m_reportDrag->MouseDown(buttons, modifiers, float(x), float(y));
    if (buttons != Qt::RightButton)
        return;
    menus::startMenu(*m_reportMenu, tlstreports);
    menus::addItem(*m_reportMenu, QStringLiteral("&Add Report"), 0, QStringLiteral("printer"),
                   QStringLiteral("newreport"));
    // The last argument offers Delete only while at least one row is selected.
    menus::addItem(*m_reportMenu, QStringLiteral("&Delete Report"), 0, QStringLiteral("delete"),
                   QStringLiteral("delreport"), tlstreports->grid().selectedCount() > 0);
    const int index = PopupMenuView::show(*m_reportMenu, tlstreports,
                                          QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    // A key that matches neither entry changes nothing.
    const QString chosen = menus::chosenKey(*m_reportMenu, index);
    if (chosen == QLatin1String("newreport"))
        newReportRow();
    else if (chosen == QLatin1String("delreport"))
        deleteReportRows();
}

// Adds an active row for the default printer with no report and no minutes, then opens its report
// cell so that the user can choose one.
void dlgClassName::newReportRow()
{
    int row = -1;
    {
        // The inner block ends the redraw pause before the cell is opened for editing.
        const GridRedrawOff quiet(tlstreports->grid());
        row = addReportRow(QString(), QString(), true, QString(),
                           ClassReportSchedule::kDefaultPrinter);
    }
    tlstreports->editCell(row, kReportColumn);
}

// Delete pressed in the report list removes the selected rows. Returning true stops the key there,
// so the grid does not act on it as well.
bool dlgClassName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlstreports && ListCode::isDeleteKey(event)) {
        EventGuard::run(lcSchedule(), [this] { deleteReportRows(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Stops at the first row without a report and tells the user. Only the report is checked here:
// blank minutes pass, and so does an empty list.
bool dlgClassName::reportsConfigured()
{
    Grid& grid = tlstreports->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, kReport).isEmpty()) {
            Dialogs::inform(QStringLiteral("Incorrectly Configured Reports"),
                            QStringLiteral("At least one report has not been configured "
                                           "correctly, please ensure all reports are selected, or "
                                           "deleted rows no longer required."),
                            Dialogs::Icon::Critical);
            return false;
        }
    }
    return true;
}

// Hands over the whole grid, hidden rows included, with each row's removed flag taken from its
// filter value. The rows are saved under m_k, so a new class time needs its key before this runs.
void dlgClassName::saveReports()
{
    Grid& grid = tlstreports->grid();
    QList<ClassReportSchedule::Row> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.append({grid.text(row, kKey), grid.text(row, kReport),
                     grid.cell(row, kActive).check() == Qt::Checked, grid.text(row, kBefore),
                     grid.text(row, kOutput), grid.filterValue(row) == kRemoved});
    ClassReportSchedule::save(m_k, rows);
}
