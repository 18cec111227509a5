// The rows of the contracts window: member rows from the contracts view, and under a member,
// on its first expansion, its requirement rows, each over the contracts signed for it.
#include "billing/ui/frmContracts.h"
#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "lists/IconTheme.h"
#include "lists/ListCodePhoto.h"
#include "lists/cRedrawSort.h"
#include "lists/cformdefault.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QLoggingCategory>
#include <array>

namespace {

// The names under which row values are stored. Some are also column keys and so appear in a cell,
// such as description and coverfrom; others, such as the row kind, only travel with the row.
const QString kRowKind = QStringLiteral("is");
const QString kRowKey = QStringLiteral("k");
const QString kNeedsAction = QStringLiteral("needsaction");
const QString kDescriptionKey = QStringLiteral("description");
const QString kCoverFromKey = QStringLiteral("coverfrom");
const QString kCoverToKey = QStringLiteral("coverto");
const QString kRequirementKey = QStringLiteral("contractconfigk");
const QString kContractKey = QStringLiteral("contractk");

// An absent or invalid date becomes an empty variant, so callers can test isValid() and the grid
// is not given an invalid date.
QVariant dateOrNull(const Db::Recordset& rs, const QString& field)
{
    const QDateTime date = rs.dateValue(field);
    return date.isValid() ? QVariant(date) : QVariant();
}

// Days out, a contract to sign or a contract nearing its end.
bool needsAction(const Db::Recordset& rs)
{
    // Only the presence of a value counts, not its size: a daysleft of 0 still calls for action.
    return !rs.isNull(QStringLiteral("daysout")) || !rs.isNull(QStringLiteral("needs signing")) ||
           !rs.isNull(QStringLiteral("daysleft"));
}

// Puts the picture into the style of one cell, found by row and column key, and leaves the cell's
// value alone.
void showIcon(Grid& grid, int row, const QString& key, const char* icon)
{
    GridStyle& style = grid.cell(row, key).style();
    style.picture = IconTheme::icon(QString::fromLatin1(icon));
    style.pictureAlignment = ListCode::alignmentOf(8);
}

// One entry of the member level's column table, which contracts_init turns into grid columns. The
// key is also the name under which contracts_repopulate writes the cell, so the two must agree.
struct MemberColumnSpec
{
    int column;
    const char* caption;
    const char* key;
    int alignment;
    qint16 defaultWidth; // 0: only a stored width applies
    bool visible;
};

// The two contract counts are kept for the layout but never filled, so they stay hidden.
constexpr std::array<MemberColumnSpec, 7> kMemberColumnSpecs{{
    {frmContracts::kMemberNumber, "Member", "membernumber", 5, 0, true},
    {frmContracts::kGrade, "Grd", "Grd", 5, 2000, true},
    {frmContracts::kFirstName, "Firstname", "firstname", 2, 2000, true},
    {frmContracts::kLastName, "Lastname", "lastname", 0, 0, true},
    {frmContracts::kActiveContracts, "Active Contracts", "activecontracts", 0, 1900, false},
    {frmContracts::kInactiveContracts, "Inactive Contracts", "inactivecontracts", 0, 1900, false},
    {frmContracts::kActive, "Active", "active", 8, 700, true},
}};

// One entry of the column table shared by the requirement and contract levels. An empty format
// leaves the column's style as it is.
struct ContractColumnSpec
{
    int column;
    const char* caption;
    const char* key;
    const char* format;
};

constexpr std::array<ContractColumnSpec, 6> kContractColumnSpecs{{
    {frmContracts::kDescription, "Description", "description", ""},
    {frmContracts::kCoverFrom, "Cover From", "coverfrom", "*Short Date*"},
    {frmContracts::kCoverTo, "Cover To", "coverto", "*Short Date*"},
    {frmContracts::kPrice, "Price", "price", "*Currency*"},
    {frmContracts::kPaid, "Paid", "paid", "*Currency*"},
    {frmContracts::kOwing, "Owing", "owing", "*Currency*"},
}};
// Column 0 has no entry in the table and gets this width directly. The two widths below go to
// setColWidth together with the stored width, which is 0 when the layout holds none.
constexpr int kTreeWidth = 300;
constexpr int kDescriptionWidth = 3000;
constexpr int kContractColumnWidth = 2000;

} // namespace

// Clears the grid and lays out the member columns. It runs before each fill, so whatever must
// survive, such as the expanded rows, has to be recorded beforehand.
void frmContracts::contracts_init(Grid& grid, cformdefault& layout)
{
    ListCode::listStyle(grid, false, true);
    grid.clear();
    // The default order, first name and then last name, is added only when the layout has no sort
    // keys; an order already kept there stays.
    if (layout.numsort == 0) {
        layout.addsort(QStringLiteral("firstname"), 0);
        layout.addsort(QStringLiteral("lastname"), 0);
    }
    GridLevel& level = grid.allLevels();
    level.setColumnCount(kMemberColumns);
    for (const MemberColumnSpec& spec : kMemberColumnSpecs) {
        ListCode::ColumnSpec column;
        column.column = spec.column;
        column.caption = QString::fromLatin1(spec.caption);
        column.key = QString::fromLatin1(spec.key);
        column.visible = spec.visible;
        column.alignment = spec.alignment;
        // A single click toggles the box, and the edit then arrives in tlstContracts_CellEdited.
        if (spec.column == kActive) {
            column.editorKind = GridEditSettings::CheckBox;
            column.editStart = GridEditSettings::SingleClick;
        }
        ListCode::addCol(level, column);
        // Follows addCol, since the width belongs to the column just set up.
        layout.setgridcolwidth(level, spec.column, spec.defaultWidth);
    }
    level.headerCell(kGrade).style().pictureAlignment = ListCode::alignmentOf(5);
    // Comes last, when the columns named by the sort keys exist.
    layout.setsorting(grid, level);
}

// Appends to a grid that contracts_init has just cleared. A new row starts whenever memberk
// differs from the view row before, so a member's view rows must be adjacent; a key returning
// after another member would get a second row. The further view rows of a member can only add the
// grade and the action mark.
void frmContracts::contracts_repopulate(Grid& grid, Db::Recordset& view, qint32& memberCount,
                                        const QString& artKey)
{
    cRedrawSort freeze;
    freeze.storedisable(grid);
    // Reset before the test for an empty view, so that an empty list reports 0 members.
    memberCount = 0;
    if (view.eof() && view.bof()) {
        freeze.enable();
        return;
    }
    // Once a graded member has been met, a failing cell is passed over and the fill goes on.
    bool skipFailures = false;
    ListCode::BeltLabels belts;
    // Each step groups writes that succeed or fail together: an error skips the rest of its group,
    // not the following steps. Before the first graded view row an error ends the fill instead.
    // Only talvora::Error is caught.
    const auto step = [&](const auto& write) {
        if (!skipFailures) {
            write();
            return;
        }
        try {
            write();
        } catch (const talvora::Error& error) {
            qCWarning(lcContracts)
                << "The contracts list left a cell as it was:" << error.message();
        }
    };

    QString lastMember = QStringLiteral("-");
    int row = -1;
    for (view.moveFirst(); !view.eof(); view.moveNext()) {
        const QString memberKey = view.textOr(QStringLiteral("memberk"), QString());
        // The test of row makes the first view row start a member whatever its key. A null key is
        // read as empty text and forms a run like any other.
        if (row < 0 || memberKey != lastMember) {
            lastMember = memberKey;
            // Read by position from a select *, so the row's text depends on the column order of
            // the view.
            row = grid.addRow(view.value(1).toString());
            // Marks the row as having children still to be read, which tlstContracts_Expand checks
            // before loading them.
            grid.setChildState(row, Grid::ChildrenToLoad);
            step([&] {
                grid.setValue(row, kRowKind, QStringLiteral("Student"));
                grid.setValue(row, kRowKey, memberKey);
                grid.setValue(row, QStringLiteral("membernumber"),
                              view.textOr(QStringLiteral("Membership Number"), QString()));
                grid.setValue(row, QStringLiteral("req"), view.value(QStringLiteral("req")));
                grid.setValue(row, QStringLiteral("lastphoto"),
                              dateOrNull(view, QStringLiteral("last photo")));
            });
            step([&] {
                // Uses the lastphoto value written in the step above, so the order of these steps
                // matters. A member is marked for an expired photo or a req other than 0.
                const bool marked =
                    ListCode::photoexpired(grid.value(row, QStringLiteral("lastphoto"))) ||
                    view.longValue(QStringLiteral("req")) != 0;
                ListCode::setrowalert(grid.cell(row, QStringLiteral("membernumber")).style(),
                                      marked);
                // An alert on an empty cell would have no text to show: a marked member without a
                // number gets a question mark.
                if (marked && grid.text(row, QStringLiteral("membernumber")).trimmed().isEmpty())
                    grid.setValue(row, QStringLiteral("membernumber"), QStringLiteral("?"));
            });
            step([&] {
                // A missing birth date is stored as the text 1/1/1900 and not as a date, so
                // readers of DOB can meet either type.
                const QVariant dob = dateOrNull(view, QStringLiteral("DOB"));
                grid.setValue(row, QStringLiteral("DOB"),
                              dob.isValid() ? dob : QVariant(QStringLiteral("1/1/1900")));
                const QString given = view.textOr(QStringLiteral("Given Names"), QString());
                const QString surname = view.textOr(QStringLiteral("Surname"), QString());
                grid.setValue(row, QStringLiteral("firstname"), given);
                grid.setValue(row, QStringLiteral("lastname"), surname);
                // The member key at the end keeps namesakes apart: Ann Lee 12 and Ann Lee 40 are
                // different values.
                grid.setValue(row, QStringLiteral("firstname,lastname"),
                              given + u' ' + surname + u' ' + memberKey);
            });
            step([&] {
                // Sits in the branch for new members, so someone with three view rows is counted
                // once. The filter value repeats the state of the box in the form that
                // tlstContracts_CellEdited later changes.
                const bool active = view.boolValue(QStringLiteral("Active"));
                grid.cell(row, QStringLiteral("active"))
                    .setCheck(active ? Qt::Checked : Qt::Unchecked);
                grid.setFilterValue(row, active ? 0 : kInactiveFlag);
                if (active)
                    ++memberCount;
            });
        }
        // Looked at for each view row, because a member's first one need not hold the grade for
        // the chosen art.
        if (!view.isNull(QStringLiteral("Grade"))) {
            // Set by any graded row, even one whose art does not match below.
            skipFailures = true;
            // The art keys are compared without regard to case, so a1 matches A1. If several rows
            // of a member match, the last one wins.
            if (view.textOr(QStringLiteral("artk"), QString())
                    .compare(artKey, Qt::CaseInsensitive) == 0) {
                step([&] {
                    const QVariant grade = view.value(QStringLiteral("Grade"));
                    // The Grd column shows what BeltLabels makes of the grade, while the raw value
                    // is kept under grade and beltk.
                    belts.show(grid, row, QStringLiteral("Grd"), grade.toString());
                    grid.setValue(row, QStringLiteral("grade"), grade);
                    grid.setValue(row, QStringLiteral("level"),
                                  view.value(QStringLiteral("Level")));
                    grid.setValue(row, QStringLiteral("beltk"), grade);
                });
            }
        }
        step([&] {
            // Members without a grade get -1, so both values exist on each row. If a matching
            // grade follows in a later view row of the same member, it overwrites the -1.
            if (!grid.hasValue(row, QStringLiteral("grade"))) {
                grid.setValue(row, QStringLiteral("grade"), -1);
                grid.setValue(row, QStringLiteral("level"), -1);
            }
        });
        step([&] {
            // One view row that needs action is enough, and later ones do not take the mark back.
            // The stored number is the column carrying the icon: 4 for the last name here, 1 for
            // the description on the lower levels.
            if (needsAction(view)) {
                showIcon(grid, row, QStringLiteral("lastname"), "contracts");
                grid.setValue(row, kNeedsAction, int(kLastName));
            }
        });
    }
    freeze.enable();
}

// Sets up either lower level. Without a layout the width list is empty, so each stored width reads
// as 0 and the default widths go with it.
void frmContracts::contractlist_init(GridLevel& level, const cformdefault* layout)
{
    const QList<qint32> widths = layout ? layout->colwidtharray() : QList<qint32>();
    const auto stored = [&](int column) {
        // The description, column 1, has its width in slot 11, and owing, column 6, in slot 16. A
        // shorter list gives 0 instead of being read past its end.
        const int slot = column + 10;
        return slot < widths.size() ? widths.at(slot) : 0;
    };
    level.setColumnCount(kContractColumns);
    // Keeps the rows in the order of the query: by requirement, then by contract.
    level.setSorting(GridLevel::SortingOff);
    level.setColumnWidth(0, kTreeWidth);
    for (const ContractColumnSpec& spec : kContractColumnSpecs) {
        ListCode::addHeadCol(level, spec.column, QString::fromLatin1(spec.caption),
                             QString::fromLatin1(spec.key));
        if (*spec.format)
            level.column(spec.column).style().format = QString::fromLatin1(spec.format);
        ListCode::setColWidth(level, stored(spec.column), spec.column,
                              spec.column == kDescription ? kDescriptionWidth
                                                          : kContractColumnWidth);
    }
    GridStyle& owing = level.column(kOwing).style();
    owing.textColour = QColor(255, 0, 0);
    owing.bold = true;
}

// Expects the member's child level to have its columns already, as tlstContracts_Expand sees to.
// Does nothing for a row whose children have been loaded.
void frmContracts::contractlist_repopulate(Grid& grid, int memberRow, const QString& memberKey)
{
    if (grid.childState(memberRow) != Grid::ChildrenToLoad)
        return;
    BusyPointer busy;
    GridRedrawOff redrawOff(grid);
    // Set before the query, so a member without any history is not queried again until a refill
    // adds the row anew.
    grid.setChildState(memberRow, Grid::NoChildrenToLoad);
    // Ordered by requirement, so each requirement's rows come together, then by contract.
    const auto history = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [Contracts - Complete History] where memberk=? "
                       "order by contractconfigk, contractk"),
        {memberKey});
    if (history->eof() && history->bof())
        return;
    const int memberId = grid.rowId(memberRow);
    // There is no moveNext here because contractlist_fillnode moves the recordset on. It passes at
    // least the row it starts on, since that row's key is the group itself, so the loop comes to
    // an end.
    for (history->moveFirst(); !history->eof();) {
        // Adding rows moves the rows after them, so the member is found again by its id.
        const int parent = grid.rowOfId(memberId);
        const int requirement = grid.addChildRow(parent, history->value(0).toString());
        contractlist_fillnode(grid, requirement, *history);
    }
}

// The requirement's own values come from the first history row of its group; the loop then adds
// one contract row for each history row with a contract key. Rows without a requirement key read
// as empty text and share one group.
void frmContracts::contractlist_fillnode(Grid& grid, int requirementRow, Db::Recordset& history)
{
    const QString group = history.textOr(kRequirementKey, QString());
    // The id is kept because row numbers shift as contract rows are added.
    const int requirementId = grid.rowId(requirementRow);
    grid.setValue(requirementRow, kRowKey, group);
    grid.setValue(requirementRow, kRowKind, QStringLiteral("Contractrel"));
    grid.setValue(requirementRow, QStringLiteral("studentk"),
                  history.value(QStringLiteral("memberk")));
    grid.setValue(requirementRow, kDescriptionKey, history.value(QStringLiteral("description")));
    grid.setValue(requirementRow, kCoverFromKey,
                  dateOrNull(history, QStringLiteral("effectivefrom")));
    // A requirement without an end date gets no coverto value at all, whereas contract rows below
    // store an empty one.
    const QVariant to = dateOrNull(history, QStringLiteral("effectiveto"));
    if (to.isValid())
        grid.setValue(requirementRow, kCoverToKey, to);
    // Has to follow the dates, which it replaces: the start gives way to the delete icon and the
    // end to a dash.
    if (!history.isNull(QStringLiteral("config member deleted"))) {
        grid.setValue(requirementRow, kCoverFromKey, QString());
        showIcon(grid, requirementRow, kCoverFromKey, "delete");
        grid.setValue(requirementRow, kCoverToKey, QStringLiteral("-"));
    }
    GridStyle& description = grid.cell(requirementRow, kDescriptionKey).style();
    description.bold = true;
    description.textColour = QColor(0, 0, 200);
    // The selected colour is set as well, so the text stays blue when the row is selected.
    description.selectedTextColour = QColor(0, 0, 200);
    // Tests only the first history row of the group. A daysleft on a later contract is picked up
    // in the loop below.
    if (needsAction(history)) {
        showIcon(grid, requirementRow, kDescriptionKey, "contracts");
        grid.setValue(requirementRow, kNeedsAction, 1);
    }

    bool levelReady = false;
    for (; !history.eof() && history.textOr(kRequirementKey, QString()) == group;
         history.moveNext()) {
        // A history row without a contract key describes a requirement with nothing signed. The
        // loop still moves on, so such a requirement simply stays without children.
        if (history.isNull(kContractKey))
            continue;
        const int parent = grid.rowOfId(requirementId);
        // The contract level is set up once, on the first contract. A requirement without
        // contracts never gets here, which is why contractlist_syncwidth checks for a child level.
        if (!levelReady) {
            GridLevel& level = grid.childLevel(parent);
            // No layout is passed because the widths are copied from the requirement level right
            // after. Column 0 is left out of that copy and keeps the tree width.
            contractlist_init(level, nullptr);
            // The contract columns line up under the requirement's, one indent further in.
            const GridLevel& upper = grid.levelOfRow(parent);
            for (int c = kDescription; c < kContractColumns; ++c)
                level.column(c).setWidth(upper.column(c).width());
            levelReady = true;
        }
        const int contract = grid.addChildRow(parent, QString());
        grid.setValue(contract, kRowKind, QStringLiteral("Contract"));
        // tlstContracts_DblClick passes this key to the coverage editor.
        grid.setValue(contract, kContractKey, history.value(kContractKey));
        grid.setValue(contract, kDescriptionKey, history.value(QStringLiteral("typedesc")));
        grid.setValue(contract, kCoverFromKey,
                      dateOrNull(history, QStringLiteral("effectivefrom")));
        grid.setValue(contract, kCoverToKey, dateOrNull(history, QStringLiteral("effectiveto")));
        // A missing price leaves the cell without a value, so it is not mistaken for a price of 0.
        if (!history.isNull(QStringLiteral("price")))
            grid.setValue(contract, QStringLiteral("price"),
                          QVariant::fromValue(history.currencyValue(QStringLiteral("price"))));
        // Marks both the contract and the requirement above it, so the warning can be seen while
        // the requirement is collapsed. The requirement's row is looked up again because adding
        // the contract may have moved it.
        if (!history.isNull(QStringLiteral("daysleft"))) {
            const int requirement = grid.rowOfId(requirementId);
            showIcon(grid, requirement, kDescriptionKey, "contracts");
            grid.setValue(requirement, kNeedsAction, 1);
            showIcon(grid, contract, kDescriptionKey, "contracts");
            grid.setValue(contract, kNeedsAction, 1);
        }
    }
}

// Widths are copied downwards only: the requirement level sets them and its contracts follow,
// whichever level was resized. Members not yet expanded have no children and are passed over;
// their contract levels take the widths over when contractlist_fillnode builds them.
void frmContracts::contractlist_syncwidth(Grid& grid, int column)
{
    for (int i = 0; i < grid.topRowCount(); ++i) {
        const int member = grid.topRow(i);
        for (int c = 0; c < grid.childCount(member); ++c) {
            const int requirement = grid.childRow(member, c);
            if (grid.childCount(requirement) == 0 || !grid.hasChildLevel(requirement))
                continue;
            GridLevel& contracts = grid.childLevel(requirement);
            const GridLevel& upper = grid.levelOfRow(requirement);
            // The column may come from the member level, which has 8 columns against 7 here:
            // resizing the active column, number 7, fails this test and changes nothing.
            if (column < contracts.columnCount() && column < upper.columnCount())
                contracts.column(column).setWidth(upper.column(column).width());
        }
    }
}
