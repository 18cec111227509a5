/*
 * Lays out the columns of the art, room, supplier and class lists and loads the last two from
 * recordsets. Each setup must come before its fill, which relies on its column numbers and keys.
 * Suppliers become plain top-level rows, with the inactive ones marked for a row filter. Classes
 * become child rows under month headings made during the fill, which needs its records ordered by
 * date and sorting held off until the end.
 */
#include "lists/ui/ListCodeLists.h"

#include "core/DBCalls.h"
#include "lists/IconTheme.h"
#include "lists/cRedrawSort.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace ListCode {
namespace {

// These alignment codes go into the column definitions below.
constexpr int kLeft = 2;
constexpr int kCentred = 5;
constexpr int kRight = 8;
// Must match the place of "Active" in supplierCols: it is the fifth entry there, and numbering
// starts at 1.
constexpr int kSupplierActive = 5;
constexpr int kText = GridEditSettings::Text;
constexpr int kCheckBox = GridEditSettings::CheckBox;
constexpr int kDropDown = GridEditSettings::DropDown;
constexpr int kOnClick = GridEditSettings::SingleClick;
constexpr int kOnCurrentCell = GridEditSettings::CurrentCell;

void fillArtItems(Grid& grid, GridDropDownList& list)
{
    list.clear();
    std::unique_ptr<Db::Recordset> rs =
        DBCalls::gConn().openRecordset(QStringLiteral("select * from art order by name"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString key = rs->textOr(QStringLiteral("k"), QString());
        // Art and belt pictures come from the same store and the prefix keeps them apart: art 12
        // is looked up as "art|12", belt 12 as plain "12".
        list.addItem(key, storedPicture(QStringLiteral("art|") + key),
                     rs->textOr(QStringLiteral("name"), QString()));
    }
}

// A whole number read from a count that may be Null or not a number: 0 then.
double countOf(const QVariant& value)
{
    return Db::valueNumber(value).value_or(0);
}

} // namespace

void artList(Grid& grid, const QString& sortKey)
{
    GridLevel& level = startColumns(grid, 5);
    level.column(0).setWidth(0);
    GridColumn& art =
        defineColumn(level, 1, {"Art", "art", 1900, "", 0, kDropDown, kOnCurrentCell});
    // The items go into the column's own style, so the cells of the column share one list, unlike
    // the size list with a list in each cell.
    fillArtItems(grid, art.style().edit.list());
    defineColumn(level, 2, {"Class", "name", 1400, "", 0, kText, kOnCurrentCell});
    defineColumn(level, 3, {"Color", "", 1200, "", 0, 0, 0});
    defineColumn(level, 4, {"Active", "active", 500, "", 0, kCheckBox, kOnClick});

    // The key is set while sorting is off, so it takes effect once sorting is switched on for the
    // level.
    level.setSorting(GridLevel::SortingNone);
    level.setSortKey(0, sortKey);
}

void roomCols(Grid& grid, const QString& sortKey)
{
    GridLevel& level = startColumns(grid, 4);
    level.column(0).setWidth(0);
    defineColumn(level, 1, {"Room", "name", 2600, "", 0, kText, kOnCurrentCell});
    defineColumn(level, 2, {"Color", "", 1200, "", 0, 0, 0});
    // The format shows the rate as an amount of money, while the editor takes it as plain text.
    defineColumn(level, 3,
                 {"Rental Rate/Hr", "rent", 1600, "*Currency*", kRight, kText, kOnCurrentCell});

    level.setSorting(GridLevel::SortingNone);
    level.setSortKey(0, sortKey);
}

void supplierCols(Grid& grid)
{
    GridLevel& level = startColumns(grid, 6);
    // Ties each column to the picture of its header. The order of the entries is the order of the
    // columns, so moving one also changes its column number.
    const struct
    {
        ColumnDef def;
        const char* picture;
    } columns[] = {
        {{"Supplier", "name", 3000, "", kLeft, 0, 0}, "a2z"},
        {{"", "notsent", 500, "", kCentred, 0, 0}, "clipboard"},
        {{"", "open", 500, "", kCentred, 0, 0}, "truck"},
        {{"Owe", "owe", 900, "*Currency*", kRight, 0, 0}, ""},
        {{"Active", "active", 700, "", 0, kCheckBox, kOnClick}, ""},
    };
    // The count is raised before use, so the first entry becomes column 1 and column 0 stays as
    // startColumns left it.
    int column = 0;
    for (const auto& c : columns) {
        defineColumn(level, ++column, c.def);
        // Tests the first character: an empty name means a header without a picture.
        if (*c.picture)
            level.headerCell(column).style().picture =
                IconTheme::icon(QString::fromLatin1(c.picture));
    }

    level.setSortKey(0, QStringLiteral("name"));
    level.setSorting(GridLevel::SortingOn);
}

void fillSuppliers(Grid& grid, Db::Recordset& suppliers)
{
    // storedisable here and enable after the loop bracket the fill and belong together.
    cRedrawSort freeze;
    freeze.storedisable(grid);
    if (!(suppliers.eof() && suppliers.bof()))
        suppliers.moveFirst();
    for (; !suppliers.eof(); suppliers.moveNext()) {
        const QString key = suppliers.textOr(QStringLiteral("k"), QString());
        // This one key is left out of the list, however its letters are cased; the loop still
        // moves on to the next record.
        if (key.compare(QLatin1String("Adjustment"), Qt::CaseInsensitive) == 0)
            continue;
        // The row's text is the recordset's first field, so the order of the fields in the
        // caller's query matters.
        const int row = grid.topLevel().addRow(Db::valueText(suppliers.value(0)));
        // Tells what kind of record the row stands for, next to its key.
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Supplier"));
        grid.setValue(row, QStringLiteral("k"), key);
        grid.setValue(row, QStringLiteral("name"), suppliers.value(QStringLiteral("name")));

        const bool active = suppliers.boolValue(QStringLiteral("Active"));
        grid.cell(row, kSupplierActive).setCheck(active ? Qt::Checked : Qt::Unchecked);
        // The 1 must be the same number as in setFilterHidden after the loop, which hides the rows
        // marked with it. Active suppliers get no mark.
        if (!active)
            grid.setFilterValue(row, 1);

        for (const char* field : {"notsent", "open"}) {
            const QString name = QString::fromLatin1(field);
            const QVariant count = suppliers.value(name);
            // Only counts above zero are written: 3 appears as a bold 3, while 0, Null or text
            // that is not a number leaves the cell blank.
            if (countOf(count) > 0) {
                GridCell cell = grid.cell(row, name);
                cell.setValue(count);
                cell.style().bold = true;
            }
        }

        // Null is ruled out before the amount is read. Zero or a negative balance leaves the cell
        // blank, so whatever appears in this column is a debt, in red even when the row is
        // selected.
        if (!suppliers.isNull(QStringLiteral("towe"))) {
            const Db::Currency owed = suppliers.currencyValue(QStringLiteral("towe"));
            if (owed > Db::Currency()) {
                GridCell cell = grid.cell(row, QStringLiteral("owe"));
                cell.setValue(QVariant::fromValue(owed));
                GridStyle& style = cell.style();
                style.textColour = QColor(Qt::red);
                style.selectedTextColour = QColor(Qt::red);
                style.bold = true;
            }
        }
    }
    grid.setFilterHidden(1, true);
    freeze.enable();
}

void classCols(Grid& grid)
{
    GridLevel& level = startColumns(grid, 7);
    const ColumnDef columns[] = {
        {"Date", "date", 1000, "*short date*", kLeft, 0, 0},
        {"Time", "time", 1000, "*h:nn am/pm*", kLeft, 0, 0},
        {"Class", "class", 1500, "", kLeft, 0, 0},
        {"Art", "art", 1200, "", kLeft, 0, 0},
        {"Venue", "venue", 2400, "", kLeft, 0, 0},
        {"Room", "room", 1200, "", kLeft, 0, 0},
    };
    // As in supplierCols, the first definition becomes column 1, so Date is 1 and Time is 2, the
    // numbers fillClasses uses for its headings.
    int column = 0;
    for (const ColumnDef& def : columns)
        defineColumn(level, ++column, def);

    // No row carries this key: the stable sort keeps the rows in the order they were added
    // (months newest first, each followed by its classes).
    GridLevel& all = grid.allLevels();
    all.setSorting(GridLevel::SortingOn);
    all.setSortKey(0, QStringLiteral("startdate_k"));
}

void fillClasses(Grid& grid, Db::Recordset& classes)
{
    GridRedrawOff redrawOff(grid);
    GridLevel& all = grid.allLevels();
    // Sorting must be off here: groupRow is a row number kept over many insertions, and a sort in
    // between could make it point to another row.
    all.setSorting(GridLevel::SortingNone);
    int month = 0;
    int year = 0;
    // -1 means no heading yet. It is needed besides month and year, since an invalid date has
    // month 0 and year 0, the same as their starting values.
    int groupRow = -1;
    if (!(classes.eof() && classes.bof()))
        classes.moveFirst();
    for (; !classes.eof(); classes.moveNext()) {
        const QDate day = classes.dateValue(QStringLiteral("when")).date();
        // A heading is added when the month changes from the record before, so 3 March, 20 March
        // and 1 April give two headings. Comparing the year too keeps March of one year apart from
        // March of the next.
        if (groupRow < 0 || day.month() != month || day.year() != year) {
            month = day.month();
            year = day.year();
            groupRow = all.addRow(QString());
            grid.setValue(groupRow, QStringLiteral("date"),
                          QLocale().toString(day, QStringLiteral("MMM yyyy")));
            grid.setValue(groupRow, QStringLiteral("time"), QStringLiteral("  "));
            // Column 2 is the time; its format is cleared in the heading so that the blanks are
            // not treated as a time.
            grid.cell(groupRow, 2).style().format = QString();
            grid.cell(groupRow, 1).style().bold = true;
        }

        const int row = grid.addChildRow(groupRow, QString());
        grid.setValue(row, QStringLiteral("k"), classes.value(QStringLiteral("k")));
        // Stored as a date rather than text, so the column's short date format applies, while the
        // heading above holds ready-made text.
        grid.setValue(row, QStringLiteral("date"), day);
        // A Null start leaves the time blank, whereas 0 is a real start at midnight.
        if (!classes.isNull(QStringLiteral("start time"))) {
            const qint64 minutes = classes.longValue(QStringLiteral("start time"));
            // A start past midnight shows as the time of day it comes to.
            const qint64 ofDay = ((minutes % 1440) + 1440) % 1440;
            grid.setValue(row, QStringLiteral("time"), QTime(int(ofDay / 60), int(ofDay % 60), 0));
        }
        // The field names differ from the keys: description is the class, name is the art and
        // dojang is the venue.
        grid.setValue(row, QStringLiteral("class"), classes.value(QStringLiteral("description")));
        grid.setValue(row, QStringLiteral("art"), classes.value(QStringLiteral("name")));
        grid.setValue(row, QStringLiteral("venue"), classes.value(QStringLiteral("dojang")));
        grid.setValue(row, QStringLiteral("room"), classes.value(QStringLiteral("room")));
    }
    // The rows are complete and no row number is used any more, so sorting can go back on.
    all.setSorting(GridLevel::SortingOn);
    grid.setFilterHidden(1, true);
}

} // namespace ListCode
