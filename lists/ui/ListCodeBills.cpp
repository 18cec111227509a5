/*
 * Prepares three unrelated grids and fills the size list. The bill columns are built as specs,
 * passed through moneyColumn where they hold amounts, and applied to all levels by addCol. The
 * size list is set up and filled in one call from the shared size lookup, one row per group with
 * its own drop-down. loadMemberSizes has to follow fillSizes, since it finds the rows by the group
 * key stored there.
 */
#include "lists/ui/ListCodeBills.h"

#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QIcon>

namespace ListCode {
namespace {

// The longest amount a price or payment cell takes.
constexpr int kMoneyLength = 12;

// Fills in the parts that all bill columns state; the editor and alignment keep the defaults of
// ColumnSpec unless moneyColumn changes them.
ColumnSpec billColumn(int column, const QString& caption, const QString& key, int width,
                      bool visible, int focusable)
{
    ColumnSpec spec;
    spec.column = column;
    spec.caption = caption;
    spec.key = key;
    spec.width = width;
    spec.visible = visible;
    spec.focusable = focusable;
    spec.format = QString();
    return spec;
}

// Works on its own copy of the spec and returns it, so it can wrap a billColumn call directly. The
// flag decides only whether a text editor is set; the format and alignment apply to both kinds.
ColumnSpec moneyColumn(ColumnSpec spec, bool editable)
{
    spec.format = QStringLiteral("*Currency*");
    if (editable) {
        spec.editorKind = GridEditSettings::Text;
        spec.editStart = GridEditSettings::CurrentCell;
    }
    // 8 is the alignment code for right, which lines the amounts up.
    spec.alignment = 8;
    return spec;
}

} // namespace

void billCols(Grid& grid, QString& sortKeys)
{
    listStyle(grid, false, true);
    grid.clear();
    if (sortKeys.isEmpty())
        sortKeys = QStringLiteral("firstname,lastname");

    GridLevel& level = grid.allLevels();
    // The count covers columns 0 to 10 and is set before addCol addresses them by number.
    level.setColumnCount(11);
    const QString no = kNo;
    addCol(level, billColumn(0, no, no, 0, false, 1));
    addCol(level,
           billColumn(1, QStringLiteral("Member"), QStringLiteral("membernumber"), -1, false, 0));
    addCol(level, billColumn(2, QStringLiteral("Grade"), no, 600, false, 0));
    addCol(level,
           billColumn(3, QStringLiteral("Firstname"), QStringLiteral("firstname"), 800, true, 0));
    // Hidden, but its key is needed: the default sort keys name "lastname".
    addCol(level,
           billColumn(4, QStringLiteral("Lastname"), QStringLiteral("lastname"), -1, false, 0));
    addCol(level,
           billColumn(5, QStringLiteral("Description"), QStringLiteral("desc"), -1, true, 0));
    addCol(level, billColumn(6, QStringLiteral("Detail"), QStringLiteral("detail"), -1, true, 0));
    addCol(level,
           moneyColumn(billColumn(7, QStringLiteral("Price"), QStringLiteral("price"), -1, true, 1),
                       true));
    // The limit is not part of the spec, so it is set on the column after addCol has applied that.
    // It counts characters, not digits: "123456789.00" is exactly 12.
    level.column(7).style().edit.maxLength = kMoneyLength;
    addCol(level, moneyColumn(
                      billColumn(8, QStringLiteral("Owing"), QStringLiteral("owing"), 900, true, 0),
                      false));
    addCol(level,
           moneyColumn(billColumn(9, QStringLiteral("Pay"), QStringLiteral("pay"), 700, true, 1),
                       true));
    level.column(9).style().edit.maxLength = kMoneyLength;
    addCol(level,
           billColumn(10, QStringLiteral("Supplied"), QStringLiteral("supplied"), 1000, true, 1));

    // Both default fields travel in one string as sort key 0, with the first name ahead of the
    // last name.
    level.setSortKey(0, sortKeys);
    level.setSorting(GridLevel::SortingOn);
}

void scanCols(Grid& grid)
{
    GridLevel& level = startColumns(grid, 2);
    // Width 0 leaves the name as the one column to be seen.
    level.column(0).setWidth(0);
    GridColumn& name = defineColumn(
        level, 1,
        {"Name", "name", 2400, "", 0, GridEditSettings::Text, GridEditSettings::CurrentCell});
    name.style().edit.maxLength = 50;

    GridLevel& all = grid.allLevels();
    all.setSortKey(0, QStringLiteral("name"));
    all.setSorting(GridLevel::SortingOn);
}

void fillSizes(Grid& grid)
{
    GridRedrawOff redrawOff(grid);
    GridLevel& level = startColumns(grid, 3);
    GridLevel& all = grid.allLevels();
    // Sorting stays off until the rows are in, so a row number returned by addRow still means the
    // same row while its values and list are set.
    all.setSorting(GridLevel::SortingOff);
    defineColumn(level, 1, {"Size Group", "sizegroup", 2000, "", 5, 0, 0});
    GridColumn& size = defineColumn(level, 2,
                                    {"Default for this student", "size", 2000, "", 5,
                                     GridEditSettings::DropDown, GridEditSettings::SingleClick});
    // This is the column's list; the list of each group's cell gets its own height below.
    size.style().edit.list().setHeightPixels(screenHeightPixels());

    cComboData& sizes = DataLinks::gSizes();
    sizes.Requery();
    Db::Recordset& rs = sizes.Recordset();
    if (!(rs.eof() && rs.bof()))
        rs.moveFirst();
    QString lastGroup;
    GridDropDownList* list = nullptr;
    for (; !rs.eof(); rs.moveNext()) {
        // The names tell apart the k of two joined tables: a.k is the group's key and b.k the
        // size's.
        const QString groupKey = Db::valueText(rs.value(QStringLiteral("a.k")));
        // A row starts whenever the group key changes, so the records of a group must come
        // together: keys A, A, B give two rows, but A, B, A would give three. Testing the pointer
        // as well makes the first record open a row even if its key is empty and so equals the
        // initial lastGroup.
        if (!list || groupKey != lastGroup) {
            lastGroup = groupKey;
            const QVariant description = rs.value(QStringLiteral("Description"));
            const int row = grid.addRow(Db::valueText(description));
            grid.setValue(row, QStringLiteral("k"), groupKey);
            grid.setValue(row, QStringLiteral("sizegroup"), description);
            // The pointer leads into the newest row's cell. It is replaced right after another row
            // is added, so it is not used once the grid has grown.
            list = &grid.cell(row, 2).style().edit.list();
            list->setHeightPixels(screenHeightPixels());
            list->clear();
        }
        list->addItem(Db::valueText(rs.value(QStringLiteral("b.k"))), QIcon(),
                      Db::valueText(rs.value(QStringLiteral("Size"))));
    }

    // Sorting by the description takes effect after the fill, so the rows need not stay in the
    // order of the group keys.
    all.setSortKey(0, QStringLiteral("sizegroup"));
    all.setSorting(GridLevel::SortingOn);
}

void loadMemberSizes(Grid& grid, Db::Recordset& memberSizes)
{
    GridRedrawOff redrawOff(grid);
    // Without any records the rows keep the sizes they have; nothing is reset.
    if (memberSizes.eof() && memberSizes.bof())
        return;
    memberSizes.moveFirst();
    for (; !memberSizes.eof(); memberSizes.moveNext()) {
        const QString group = Db::valueText(memberSizes.value(QStringLiteral("sizegroup")));
        const QVariant size = memberSizes.value(QStringLiteral("sizek"));
        const int rows = grid.rowCount();
        // All rows are searched for each record, without stopping at a match, and keys that differ
        // only in case count as equal. If two records name the same group, the later one wins.
        for (int row = 0; row < rows; ++row) {
            if (grid.text(row, QStringLiteral("k")).compare(group, Qt::CaseInsensitive) == 0) {
                // Both values start out equal. The drop-down column edits "size" alone, so a later
                // difference from "oldsize" marks a changed choice.
                grid.setValue(row, QStringLiteral("size"), size);
                grid.setValue(row, QStringLiteral("oldsize"), size);
            }
        }
    }
}

} // namespace ListCode
