/*
 * Shows the reports scheduled for one class time in an editable grid and hands their state back as
 * plain rows. load sets up the columns and drop-down lists, reads the undeleted records and keeps
 * a copy of the rows as loaded. The menu and the delete key then add and remove rows without
 * touching the database. A row's key tells whether it is stored: an empty key marks a new row,
 * which can be dropped at once, while a stored one is hidden and flagged. rows reports both kinds,
 * and configured checks that a report is chosen in each row.
 */
#include "schedule/ui/ClassReportList.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/cVBALImageList.h"
#include "lists/ui/ColumnFit.h"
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
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

namespace {

// These are the grid's column keys. Only k and active are also field names of classReportSched;
// report, before and output are filled from reportk, minutesbefore and printoptions.
const QString kReportKey = QStringLiteral("k");
const QString kReport = QStringLiteral("report");
const QString kActive = QStringLiteral("active");
const QString kMinutesBefore = QStringLiteral("before");
const QString kOutput = QStringLiteral("output");
// Positions in the table of columns below, counted from 1; they have to change along with its
// order.
constexpr int kReportColumn = 1;
constexpr int kOutputColumn = 4;
// Stored rows the user removed stay in the grid, hidden under this filter value, until the save.
constexpr int kRemoved = 1;

// The second text of an entry is the key by which the cells are read and written, so it must match
// the constants above.
const ListCode::ColumnDef kReportColumns[] = {
    {"Report", "report", 2000, "", 0, GridEditSettings::DropDown, GridEditSettings::SingleClick},
    {"Active", "active", 600, "", 5, GridEditSettings::CheckBox, GridEditSettings::SingleClick},
    {"Minutes Before", "before", 1300, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
    {"Output", "output", 2000, "", 0, GridEditSettings::DropDown, GridEditSettings::SingleClick},
};

} // namespace

ClassReportList::ClassReportList(QWidget* parent)
    : GridView(parent), m_menu(new PopupMenu(this)), m_drag(new cDrag(this))
{
    setObjectName(QStringLiteral("tlstreports"));
    m_drag->tlist(this);
    // The grid filters its own events, so eventFilter sees a key press before the grid handles it.
    installEventFilter(this);
    connect(this, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run(lcSchedule(), [&] { showMenu(buttons, modifiers, x, y); });
            });
}

void ClassReportList::setColumns()
{
    GridLevel& level = ListCode::startColumns(grid(), int(std::size(kReportColumns)) + 1);
    // Column 0 comes on top of the four defined ones and takes no width; the definitions start at
    // column 1.
    level.setColumnWidth(0, 0);
    int column = 0;
    for (const ListCode::ColumnDef& def : kReportColumns)
        ListCode::defineColumn(level, ListCode::nextCol(column), def);
    // Each column at least as wide as its caption.
    ListCode::fitcolumns(*this, nullptr, {1, 2, 3, 4});
    fillReports(level.column(kReportColumn).style().edit.list());
    fillOutputs(level.column(kOutputColumn).style().edit.list());
    // Without this, rows flagged by removeSelected would stay visible.
    grid().setFilterHidden(kRemoved, true);
}

void ClassReportList::load(const QString& classTimeKey)
{
    // Holds back redrawing until the function ends, so the grid is not painted for each row added.
    const GridRedrawOff quiet(grid());
    setColumns();
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT * FROM classReportSched Where classReportSched.classtimek = ? and "
                       "deleted is null "),
        {classTimeKey});
    // A null number of minutes becomes a blank cell and not 0, so "not set" stays different from
    // "at the start".
    for (; !rs->eof(); rs->moveNext())
        addRow(
            rs->text(kReportKey), rs->textOr(QStringLiteral("reportk"), {}), rs->boolValue(kActive),
            rs->isNull(QStringLiteral("minutesbefore")) ? QString()
                                                        : rs->text(QStringLiteral("minutesbefore")),
            rs->textOr(QStringLiteral("printoptions"), {}));
    grid().topLevel().setSorting(GridLevel::SortingOff);
    // Taken through rows, so the copy has the same form as a later call and differs from it only
    // where the grid has changed.
    m_loaded = rows();
}

int ClassReportList::addRow(const QString& key, const QString& reportKey, bool active,
                            const QString& minutesBefore, const QString& output)
{
    Grid& rows = grid();
    const int row = rows.addRow(QString());
    // A row without a key is one not stored yet; removeSelected and the result of rows depend on
    // that.
    if (!key.isEmpty())
        rows.setValue(row, kReportKey, key);
    if (!reportKey.isEmpty())
        rows.setValue(row, kReport, reportKey);
    rows.cell(row, kActive).setCheck(active ? Qt::Checked : Qt::Unchecked);
    rows.setValue(row, kMinutesBefore, minutesBefore);
    rows.setValue(row, kOutput, output);
    return row;
}

void ClassReportList::removeSelected()
{
    Grid& rows = grid();
    // Each pass must shrink the selection. Removing a row does so by itself, but a hidden row has
    // to be deselected explicitly or the loop would not end. The first selected row is asked for
    // anew each time because removing a row moves up those below it: after row 2 goes, row 5 is
    // row 4.
    while (rows.selectedCount() > 0) {
        const int row = rows.selectedRow(0);
        if (rows.text(row, kReportKey).isEmpty()) {
            rows.removeRow(row);
        } else {
            rows.setRowSelected(row, false);
            rows.setFilterValue(row, kRemoved);
        }
    }
}

void ClassReportList::fillReports(GridDropDownList& list)
{
    list.clear();
    const QColor back = grid().backColour();
    const auto& desticonindex = menus::services().desticonindex;
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from reports where deleted is null order by name"));
    for (; !rs->eof(); rs->moveNext()) {
        // The icon lookup is an optional service; without it, or when it answers with a negative
        // number, the report is listed with no picture.
        const int icon = desticonindex ? desticonindex(rs->textOr(QStringLiteral("file"), {}),
                                                       rs->value(QStringLiteral("email")))
                                       : -1;
        // The item's key is the report's key, so the cell holds the key while the user sees the
        // name.
        list.addItem(rs->text(kReportKey),
                     icon < 0 ? QIcon() : menus::gIcons().ItemCopyOfIcon(icon),
                     rs->textOr(QStringLiteral("name"), {}))
            .backColour = back;
    }
}

void ClassReportList::fillOutputs(GridDropDownList& list)
{
    list.clear();
    const QColor back = grid().backColour();
    // The keys are the values kept in the output cell; newRow uses the first of them as its
    // default.
    list.addItem(ClassReportSchedule::kDefaultPrinter, QIcon(),
                 QStringLiteral("to default printer"))
        .backColour = back;
    list.addItem(ClassReportSchedule::kScreen, QIcon(), QStringLiteral("to screen")).backColour =
        back;
}

void ClassReportList::showMenu(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                               double y)
{
    // The drag helper gets each press, whichever button it is, before the menu is considered.
    m_drag->MouseDown(buttons, modifiers, float(x), float(y));
    // The buttons must be exactly the right one; left and right held together open no menu.
    if (buttons != Qt::RightButton)
        return;
    menus::startMenu(*m_menu, this);
    menus::addItem(*m_menu, QStringLiteral("&Add Report"), 0, QStringLiteral("printer"),
                   QStringLiteral("newreport"));
    menus::addItem(*m_menu, QStringLiteral("&Delete Report"), 0, QStringLiteral("delete"),
                   QStringLiteral("delreport"), grid().selectedCount() > 0);
    // The mouse position arrives in twips and the menu needs pixels.
    const int index =
        PopupMenuView::show(*m_menu, this, QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    const QString chosen = menus::chosenKey(*m_menu, index);
    if (chosen == QLatin1String("newreport"))
        newRow();
    else if (chosen == QLatin1String("delreport"))
        removeSelected();
}

void ClassReportList::newRow()
{
    int row = -1;
    {
        // The inner block ends the redraw pause before editCell runs, so the report list opens
        // over a grid that already shows the new row.
        const GridRedrawOff quiet(grid());
        // Starts active and with no report, a state configured refuses until the user picks one.
        row = addRow(QString(), QString(), true, QString(), ClassReportSchedule::kDefaultPrinter);
    }
    editCell(row, kReportColumn);
}

bool ClassReportList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && ListCode::isDeleteKey(event)) {
        EventGuard::run(lcSchedule(), [this] { removeSelected(); });
        // The key counts as handled even when nothing was selected, so the grid does not act on it
        // too.
        return true;
    }
    return GridView::eventFilter(watched, event);
}

bool ClassReportList::configured()
{
    Grid& rows = grid();
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Stops at the first row without a report, so the user gets one message however many rows
        // lack one.
        if (rows.text(row, kReport).isEmpty()) {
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

QList<ClassReportSchedule::Row> ClassReportList::rows()
{
    Grid& shown = grid();
    QList<ClassReportSchedule::Row> rows;
    // Hidden rows are included and flagged. With two stored rows loaded, one removed and one
    // added, the result has three entries: one unchanged, one flagged as removed and one with an
    // empty key.
    for (int row = 0; row < shown.rowCount(); ++row)
        rows.append({shown.text(row, kReportKey), shown.text(row, kReport),
                     shown.cell(row, kActive).check() == Qt::Checked,
                     shown.text(row, kMinutesBefore), shown.text(row, kOutput),
                     shown.filterValue(row) == kRemoved});
    return rows;
}
