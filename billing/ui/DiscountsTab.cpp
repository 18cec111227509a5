/*
 * Runs an editable two-level list of family discounts: top rows are schedules with a name and the
 * fee they apply to, child rows are numbered places with a rebate and limits. fill_discounts sets
 * up the columns and loads both levels, so it has to run before the other methods have anything to
 * work on. Buttons, dropped fees, the Delete key and edits in place then write to the database
 * straight away. Hidden "stored" values beside the names and amounts hold what was last loaded or
 * saved, and edits of those are conditioned on them. When a record turns out to be gone, the list
 * is loaded again.
 */
#include "billing/ui/DiscountsTab.h"

#include "billing/ui/FeeLists.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/ui/DeleteKey.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cDrag.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <utility>

namespace {

// The database key of a row, kept under the same name on schedule rows and place rows; the two
// levels point to different tables, so the row's depth decides which one a key belongs to.
const QString kDiscountKey = QStringLiteral("k");
const QString kDiscountDescription = QStringLiteral("description");
const QString kApplies = QStringLiteral("applies");
// The place's number within its schedule, stored as [member number]. It is the sort key of the
// place rows and decides which move buttons are enabled.
const QString kStudent = QStringLiteral("student");

// Columns of the schedule rows.
constexpr int kDescriptionColumn = 1;
// The cell of this column holds the key of the fee, not its name.
constexpr int kAppliesColumn = 2;

// The money columns of the place rows, in column order from column 2, with what they store.
struct MoneyColumn
{
    // Used as the heading and also as the name of the value in messages about an edit.
    const char* caption;
    const char* key;
    int width;
    // The column of [discount rows]. It is put between brackets into the SQL text, so it must
    // match the database's column name exactly.
    const char* stored;
};
// The order here is the order on screen: storeMoney finds its entry by column number, so column 2
// is the rebate and column 5 the family maximum. Headings, loading and saving all go through this
// table.
constexpr MoneyColumn kMoney[] = {
    {"Rebate for this Student", "rebate", 1500, "subtract"},
    {"Minimum Fee", "minfee", 1000, "minimum"},
    {"Maximum Fee", "maxfee", 1000, "maximum"},
    {"Family Maximum Payment", "max", 1500, "family maximum"},
};
constexpr int kFirstMoneyColumn = 2;

// A place's amount and a schedule's name as stored when shown: the conditions of their edits.
QString storedKey(const MoneyColumn& money)
{
    // The prefix keeps the hidden value apart from the visible cell of the same row: "rebate" is
    // what the user sees and edits, "stored rebate" is what the database was last known to hold.
    return QStringLiteral("stored ") + QString::fromLatin1(money.key);
}
const QString kStoredDescription = QStringLiteral("stored description");

Db::Connection& conn()
{
    return DBCalls::gConn();
}

// A place of a schedule in the user's words: "2 of Family".
Db::EditedRecord scheduleRecord(const Grid& grid, int row)
{
    // The row text serves as the schedule's name in messages, which is why storeDescription
    // changes the row text together with the description cell.
    return {QStringLiteral("[fee discounts]"), QStringLiteral("k"), grid.text(row, kDiscountKey),
            QStringLiteral("discount schedule"), grid.rowText(row)};
}

Db::EditedRecord placeRecord(const Grid& grid, int row)
{
    // Needs a place row: the name is built from the parent's row text too, so a schedule row must
    // not be passed here.
    return {QStringLiteral("[discount rows]"), QStringLiteral("k"), grid.text(row, kDiscountKey),
            QStringLiteral("discount place"),
            QStringLiteral("%1 of %2").arg(grid.rowText(row), grid.rowText(grid.parentRow(row)))};
}

} // namespace

// Builds the buttons and the list and wires them up, but loads nothing: the list has no columns or
// rows until fill_discounts is called.
DiscountsTab::DiscountsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdisc"));
    cmdAddFam = FeeLists::addButton(this, "cmdAddFam", QStringLiteral("New Discount Family"));
    cmdAdd = FeeLists::addButton(this, "cmdAdd", QStringLiteral("+"),
                                 QStringLiteral("Add a place to the schedule"));
    cmdDelete = FeeLists::addButton(this, "cmdDelete", QStringLiteral("-"),
                                    QStringLiteral("Delete the place or the schedule"));
    cmdup = FeeLists::addButton(this, "cmdup", QString(), QStringLiteral("Move the place up"));
    cmdup->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmddown =
        FeeLists::addButton(this, "cmddown", QString(), QStringLiteral("Move the place down"));
    cmddown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    tlstdiscounts = FeeLists::addList(
        this, "tlstdiscounts",
        QStringLiteral("Family discounts to apply to fees. Drag-Drop a fee from the Items Window "
                       "to here to attach them to the discount family"),
        {cmdAddFam, cmdAdd, cmdDelete, cmdup, cmddown});

    // The returned helper is kept because dropped needs it to turn the drop position into a row.
    m_drag = FeeLists::takeDropsAndEdits(
        *tlstdiscounts, this, [this](double x, double y) { dropped(x, y); },
        [this](int row, int column) { cellEdited(row, column); });
    connect(tlstdiscounts, &GridView::userSelectionChanged, this, &DiscountsTab::rowsChanged);
    // The handlers can throw, for example when a record is gone, and exceptions must not travel
    // through Qt's signal delivery; so each button's slot is wrapped by EventGuard.
    connect(cmdAddFam, &QPushButton::clicked, this,
            EventGuard::guarded(this, &DiscountsTab::cmdAddFam_Click));
    connect(cmdAdd, &QPushButton::clicked, this,
            EventGuard::guarded(this, &DiscountsTab::cmdAdd_Click));
    connect(cmdDelete, &QPushButton::clicked, this,
            EventGuard::guarded(this, &DiscountsTab::delete_discount));
    connect(cmdup, &QPushButton::clicked, this,
            EventGuard::guarded(this, &DiscountsTab::cmdup_Click));
    connect(cmddown, &QPushButton::clicked, this,
            EventGuard::guarded(this, &DiscountsTab::cmddown_Click));
    for (const MoneyColumn& money : kMoney)
        TypedCells::watchEditors(
            *tlstdiscounts, {{QString::fromLatin1(money.key), QString::fromLatin1(money.caption)}});
    // Delete and Backspace: on the list they delete, in the fee's editor they clear the fee.
    tlstdiscounts->installEventFilter(this);
    // Qt creates cell editors as children of the viewport, so watching the viewport is how
    // eventFilter learns of each new editor.
    tlstdiscounts->viewport()->installEventFilter(this);
}

// --- Setting up and filling ----------------------------------------------------------------------

void DiscountsTab::init_discounts()
{
    // Runs again on each fill, so the steps here have to be repeatable on a grid that is already
    // set up.
    Grid& grid = tlstdiscounts->grid();
    ListCode::listStyle(grid, false, true);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(3);
    // Column 0 takes no room on screen; the row text is still set, because the record names in
    // messages are made from it.
    level.setColumnWidth(0, 0);
    ListCode::addHeadCol(level, kDescriptionColumn, QStringLiteral("Description"),
                         kDiscountDescription);
    // Room for the name a new schedule is given, "New Discount Family", in bold.
    level.setColumnWidth(kDescriptionColumn, 2700);
    GridStyle& description = level.column(kDescriptionColumn).style();
    description.bold = true;
    description.edit.kind = GridEditSettings::Text;
    description.edit.start = GridEditSettings::CurrentCell;
    ListCode::addHeadCol(level, kAppliesColumn, QStringLiteral("Applies to..."), kApplies);
    level.setColumnWidth(kAppliesColumn, 3500);
    GridStyle& applies = level.column(kAppliesColumn).style();
    applies.edit.kind = GridEditSettings::DropDown;
    applies.edit.start = GridEditSettings::CurrentCell;
    GridDropDownList& fees = applies.edit.list();
    // Without this, each refill would add all the fees to the drop-down once more.
    fees.clear();
    const auto rows = conn().openRecordset(QStringLiteral(
        "select * from [item types] where not isstock and deleted is null order by [name],k"));
    // Each item pairs the fee's key with its name: the user picks by name, while the cell keeps
    // the key that is compared in release_fee and written to [feek].
    for (; !rows->eof(); rows->moveNext())
        fees.addItem(rows->text(kDiscountKey), QIcon(), rows->textOr(QStringLiteral("name"), {}));
}

// The place columns belong to the child level of one schedule row, so this has to run for each
// schedule row that is added; addScheduleRow does it.
void DiscountsTab::init_discountlist(int scheduleRow)
{
    GridLevel& level = tlstdiscounts->grid().childLevel(scheduleRow);
    // Four money columns after the first two give six, numbered 0 to 5.
    level.setColumnCount(int(std::size(kMoney)) + kFirstMoneyColumn);
    int column = 0;
    ListCode::addHeadCol(level, ListCode::nextCol(column), QStringLiteral("Student"), kStudent);
    level.setColumnWidth(column, 2000);
    for (const MoneyColumn& money : kMoney) {
        ListCode::addHeadCol(level, ListCode::nextCol(column), QString::fromLatin1(money.caption),
                             QString::fromLatin1(money.key));
        level.setColumnWidth(column, money.width);
        FeeLists::setMoneyColumn(level, column);
    }
    level.setSortKey(0, kStudent);
    // Places are compared as numbers, so that place 10 comes after place 9 and not after place 1.
    level.setSortCompare(0, GridLevel::CompareNumeric);
    level.setSorting(GridLevel::SortingOn);
}

// Adds the row to the grid only; the record must already be stored, since its key is passed in.
// Returns the row number, which the caller needs to add the places under it.
int DiscountsTab::addScheduleRow(const QString& key, const QString& description,
                                 const QString& feeKey)
{
    Grid& grid = tlstdiscounts->grid();
    const int row = grid.addRow(description);
    grid.setValue(row, kDiscountKey, key);
    grid.setValue(row, kDiscountDescription, description);
    // Starts out equal to the visible name, so that a later rename can be checked against what was
    // loaded.
    grid.setValue(row, kStoredDescription, description);
    grid.setValue(row, kApplies, feeKey);
    init_discountlist(row);
    return row;
}

// Sets the hidden stored amounts but leaves the visible money cells empty; the callers fill those
// in.
int DiscountsTab::addPlaceRow(int scheduleRow, const QString& key, int place)
{
    Grid& grid = tlstdiscounts->grid();
    const int row = grid.addChildRow(scheduleRow, QString::number(place));
    grid.setValue(row, kDiscountKey, key);
    grid.setValue(row, kStudent, place);
    // As a new place is stored: no rebate, no limits.
    for (const MoneyColumn& money : kMoney)
        grid.setValue(row, storedKey(money),
                      qstrcmp(money.stored, "subtract") == 0 ? QVariant(0) : QVariant());
    return row;
}

// Rebuilds the whole list from the database. Row numbers taken before the call mean nothing after
// it, so a caller must not go on using them.
void DiscountsTab::fill_discounts()
{
    init_discounts();
    Grid& grid = tlstdiscounts->grid();
    // Done before the query is read, so a refill replaces the old rows and does not add to them.
    grid.clear();
    // A new schedule row starts when the key changes: the places of two schedules of one
    // name never mix.
    const auto rows = conn().openRecordset(QStringLiteral(
        "SELECT [Fee Discounts].*, [Discount Rows].* FROM [Fee Discounts] INNER JOIN [Discount "
        "Rows] ON [Fee Discounts].k = [Discount Rows].FeeDiscount where [discount rows].deleted "
        "is null and [Fee Discounts].deleted is null order by [Fee Discounts].description, [Fee "
        "Discounts].k, [Discount Rows].[member number]"));
    QString previous;
    // No schedule row yet; the test on it below makes the first record start one whatever its key
    // is.
    int schedule = -1;
    for (; !rows->eof(); rows->moveNext()) {
        // Both tables have a column k, so the keys are read by their table-qualified names.
        const QString key = rows->text(QStringLiteral("Fee Discounts.k"));
        // With the records ordered by schedule, records (A,1), (A,2), (B,1) give row A with two
        // places and then row B with one. The inner join yields no record for a schedule without
        // live places, so such a schedule would not appear at all.
        if (schedule < 0 || key != previous) {
            schedule = addScheduleRow(key, rows->textOr(kDiscountDescription, {}),
                                      rows->textOr(QStringLiteral("feek"), {}));
            previous = key;
        }
        const int place = addPlaceRow(schedule, rows->text(QStringLiteral("discount rows.k")),
                                      int(rows->longValue(QStringLiteral("member number"))));
        for (const MoneyColumn& money : kMoney) {
            grid.setValue(place, QString::fromLatin1(money.key),
                          FeeLists::moneyCellOf(*rows, QString::fromLatin1(money.stored)));
            // The value is kept as the database returned it, not in the form made for the cell,
            // because later edits compare it with the record.
            grid.setValue(place, storedKey(money), rows->value(QString::fromLatin1(money.stored)));
        }
    }
    enablebuttons();
}

// --- Buttons and selection -----------------------------------------------------------------------

int DiscountsTab::scheduleOf(int row) const
{
    // Lets commands work the same whether the user points at a schedule or at one of its places.
    const Grid& grid = tlstdiscounts->grid();
    return grid.rowDepth(row) == 0 ? row : grid.parentRow(row);
}

// Works from the first selected row, not the current one. It has to be called again after each
// change to the rows, because the limits depend on the number of places.
void DiscountsTab::enablebuttons()
{
    const Grid& grid = tlstdiscounts->grid();
    cmdAddFam->setEnabled(true);
    // With nothing selected, only adding a new schedule makes sense, as it needs no row to act on.
    if (grid.selectedCount() == 0) {
        for (QPushButton* b : {cmdup, cmddown, cmdAdd, cmdDelete})
            b->setEnabled(false);
        return;
    }
    const int row = grid.selectedRow(0);
    cmdAdd->setEnabled(true);
    if (grid.rowDepth(row) == 0) {
        // Schedules are ordered by name and have no number, so there is nothing to move.
        cmdup->setEnabled(false);
        cmddown->setEnabled(false);
        cmdDelete->setEnabled(true);
        return;
    }
    // With three places, place 1 can only go down, place 3 only up, and place 2 both ways. This
    // counts on the numbers running from 1 without gaps, which adding, deleting and moving keep
    // up.
    const int place = grid.value(row, kStudent).toInt();
    const int places = grid.childCount(grid.parentRow(row));
    cmdup->setEnabled(place > 1);
    cmddown->setEnabled(place < places);
    // The last place cannot be deleted on its own; the whole schedule has to go.
    cmdDelete->setEnabled(places > 1);
}

void DiscountsTab::select_discountrow(int row)
{
    Grid& grid = tlstdiscounts->grid();
    // A click on a button may have taken the focus, so it is given back and the keyboard acts on
    // the list again.
    tlstdiscounts->setFocus();
    grid.setCurrentRow(row);
    // Leaves exactly one row selected, since enablebuttons and delete_discount look at the first
    // selected row.
    for (int i = 0; i < grid.rowCount(); ++i)
        grid.setRowSelected(i, i == row);
    grid.setCurrentRow(row);
}

// --- Commands ------------------------------------------------------------------------------------

void DiscountsTab::cmdAddFam_Click()
{
    // Stores the schedule and its place 1 together, and adds the grid rows only after the commit,
    // so a failed insert leaves the list as it was.
    Grid& grid = tlstdiscounts->grid();
    GridRedrawOff redrawOff(grid);
    const QString description = QStringLiteral("New Discount Family");
    QString schedule;
    QString first;
    {
        // A schedule is never stored without its first place.
        Db::Transaction tx(conn());
        schedule = DBCalls::insertkeyed(
            QStringLiteral("insert into [Fee Discounts] (DB, description) values (?, ?)"),
            {DBCalls::gDB(), description}, QStringLiteral("[Fee Discounts]"), false);
        // The place needs the schedule's key, so it is not tried when the first insert gave none.
        if (!schedule.isEmpty())
            first = DBCalls::insertkeyed(
                QStringLiteral("insert into [Discount rows] (DB, [feediscount], [member number], "
                               "[subtract]) values (?, ?, 1, 0)"),
                {DBCalls::gDB(), schedule}, QStringLiteral("[Discount rows]"), false);
        if (schedule.isEmpty() || first.isEmpty()) {
            // Rolled back before the message, so that no transaction stays open while the dialog
            // waits for the user.
            tx.rollback();
            Dialogs::inform(QStringLiteral("Add Error"),
                            QStringLiteral("Error adding Discount Family"),
                            Dialogs::Icon::Critical);
            return;
        }
        tx.commit();
    }
    const int row = addScheduleRow(schedule, description, QString());
    const int place = addPlaceRow(row, first, 1);
    // The rebate is shown as zero, matching the 0 just inserted; the other amounts stay blank
    // because the insert sets no limits.
    grid.setValue(place, QStringLiteral("rebate"), QVariant::fromValue(Db::Currency()));
    grid.setCurrentRow(place);
    enablebuttons();
}

// Adds a place at the end of the schedule that the current row belongs to; a current place row
// counts for its schedule. Without a current row, the first selected row is taken.
void DiscountsTab::cmdAdd_Click()
{
    Grid& grid = tlstdiscounts->grid();
    int current = grid.currentRow();
    if (current < 0) {
        if (grid.selectedCount() == 0) {
            enablebuttons();
            return;
        }
        current = grid.selectedRow(0);
        grid.setCurrentRow(current);
    }
    const int schedule = scheduleOf(current);
    // Numbers run from 1 without gaps, so a schedule with three places gets place 4.
    const int place = grid.childCount(schedule) + 1;
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into [Discount rows] (DB, [feediscount], [member number], "
                       "[subtract]) values (?, ?, ?, 0)"),
        {DBCalls::gDB(), grid.text(schedule, kDiscountKey), place},
        QStringLiteral("[Discount rows]"), true);
    // An empty key means that nothing was stored; throwing here keeps a row without a record out
    // of the grid.
    if (key.isEmpty())
        throw talvora::Error(QStringLiteral("Place %1 could not be added to the schedule '%2'.")
                                 .arg(place)
                                 .arg(grid.text(schedule, kDiscountDescription)));
    const int row = addPlaceRow(schedule, key, place);
    grid.setValue(row, QStringLiteral("rebate"), QVariant::fromValue(Db::Currency()));
    grid.setCurrentRow(row);
    enablebuttons();
}

// Deletes the first selected row: a schedule with all its places after a question, a single place
// without one. Records are marked with a deletion time and not removed, which is why the queries
// here ask for "deleted is null".
void DiscountsTab::delete_discount()
{
    Grid& grid = tlstdiscounts->grid();
    if (grid.selectedCount() == 0)
        return;
    const int row = grid.selectedRow(0);
    const QString key = grid.text(row, kDiscountKey);
    if (grid.rowDepth(row) == 0) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Confirm Deletion"),
             QStringLiteral("Are you sure you want to delete the entire '%1' discount schedule?")
                 .arg(grid.text(row, kDiscountDescription)),
             Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
        if (answer != Dialogs::Ok)
            return;
        writeShown([&] {
            // Places and schedule are marked in one transaction; if the schedule's update throws,
            // the commit is not reached.
            Db::Transaction tx(conn());
            conn().execute(QStringLiteral("update [discount rows] set deleted = now() "
                                          "where feediscount = ? and deleted is null"),
                           {key});
            const Db::EditedRecord shown = scheduleRecord(grid, row);
            Db::goneByName(shown, [&] {
                Db::updateRecord(
                    conn(),
                    QStringLiteral("update [fee discounts] set deleted = now() where k = ?"), {key},
                    shown.what);
            });
            tx.commit();
        });
        // Reached only when the write went through: writeShown rethrows, and after a refill this
        // row number would be out of date.
        grid.removeRow(row);
    } else {
        const int schedule = grid.parentRow(row);
        // A schedule keeps at least one place.
        if (grid.childCount(schedule) < 2)
            return;
        // The number and the schedule's key are read now, because the row is gone by the time the
        // others are renumbered.
        const int place = grid.value(row, kStudent).toInt();
        const QString scheduleKey = grid.text(schedule, kDiscountKey);
        GridRedrawOff redrawOff(grid);
        writeShown([&] {
            // The deleted place keeps its number; the later ones close the gap.
            Db::Transaction tx(conn());
            Db::goneByName(placeRecord(grid, row), [&] {
                Db::updateRecord(
                    conn(),
                    QStringLiteral("update [discount rows] set deleted = now() where k = ?"), {key},
                    QStringLiteral("discount place"));
            });
            // Deleting place 2 of 4 turns 3 into 2 and 4 into 3, while place 1 stays. Places
            // deleted earlier are left out, so they keep their old numbers.
            conn().execute(QStringLiteral("update [discount rows] set [member number] = "
                                          "[member number] - 1 where [member number] > ? and "
                                          "deleted is null and feediscount = ?"),
                           {place, scheduleKey});
            tx.commit();
        });
        grid.removeRow(row);
        // Repeats in the grid the renumbering just done in the database. Value and row text change
        // together: the value drives sorting and buttons, the text names the place in messages.
        for (int i = 0; i < grid.childCount(schedule); ++i) {
            const int other = grid.childRow(schedule, i);
            const int number = grid.value(other, kStudent).toInt();
            if (number > place) {
                grid.setValue(other, kStudent, number - 1);
                grid.setRowText(other, QString::number(number - 1));
            }
        }
    }
    enablebuttons();
}

void DiscountsTab::cmdup_Click()
{
    move(-1);
}

void DiscountsTab::cmddown_Click()
{
    move(1);
}

// Swaps the current place with the one whose number is step away; -1 moves it up, 1 down. The
// numbers change in the database first and in the grid after that.
void DiscountsTab::move(int step)
{
    Grid& grid = tlstdiscounts->grid();
    const int current = grid.currentRow();
    if (current < 0 || grid.rowDepth(current) == 0)
        return;
    const int schedule = grid.parentRow(current);
    const int from = grid.value(current, kStudent).toInt();
    const int to = from + step;
    // Searched by number, since that is what the move is defined by. Place 1 moved up looks for 0
    // and finds none.
    int neighbour = -1;
    for (int i = 0; i < grid.childCount(schedule) && neighbour < 0; ++i) {
        const int other = grid.childRow(schedule, i);
        if (grid.value(other, kStudent).toInt() == to)
            neighbour = other;
    }
    if (neighbour < 0) {
        // Nothing to swap with, so the row is only selected again and nothing is written.
        select_discountrow(current);
        return;
    }
    writeShown([&] {
        Db::Transaction tx(conn());
        // Moving place 3 up writes 3 to the neighbour and then 2 to the current place. For a
        // moment both hold 3, so the two updates belong in one transaction.
        for (const auto& [row, number] : {std::pair{neighbour, from}, std::pair{current, to}}) {
            // The init captures are needed because C++17 does not let a lambda capture structured
            // bindings directly.
            Db::goneByName(placeRecord(grid, row), [&, row = row, number = number] {
                Db::updateRecord(
                    conn(),
                    QStringLiteral("update [discount rows] set [member number] = ? where k = ?"),
                    {number, grid.text(row, kDiscountKey)}, QStringLiteral("discount place"));
            });
        }
        tx.commit();
    });
    // Sorting changes row numbers, so the moved place is remembered by its id and looked up again
    // afterwards.
    const int moved = grid.rowId(current);
    grid.setValue(neighbour, kStudent, from);
    grid.setRowText(neighbour, QString::number(from));
    grid.setValue(current, kStudent, to);
    grid.setRowText(current, QString::number(to));
    grid.sortNow();
    select_discountrow(grid.rowOfId(moved));
    enablebuttons();
}

// --- Fees ----------------------------------------------------------------------------------------

void DiscountsTab::dropped(double x, double y)
{
    // Acts on the current row of the list the drag came from. The dragged row is checked before
    // the target, so a wrong item is reported even when it was dropped on empty space.
    GridView* source = FeeLists::dragSourceList();
    if (!source)
        return;
    const Grid& from = source->grid();
    const int dragged = from.currentRow();
    if (dragged < 0 || !FeeLists::isFeeRow(from, dragged)) {
        Dialogs::inform(QStringLiteral("Not a fee"),
                        QStringLiteral("You can only drop fee items on this list."),
                        Dialogs::Icon::Critical);
        return;
    }
    const int hit = m_drag->finditem(x, y);
    if (hit < 0) {
        Dialogs::inform(QStringLiteral("No Discount Selected"),
                        QStringLiteral("You  drop the fee item onto an item in the list."),
                        Dialogs::Icon::Critical);
        return;
    }
    // Dropping on a place counts as dropping on its schedule.
    const int schedule = scheduleOf(hit);
    const QString fee = FeeLists::draggedFee(from, dragged).key;
    QList<int> holders;
    if (release_fee(schedule, fee, holders))
        writeShown([&] { giveFee(schedule, fee, holders); });
}

// Collects the other schedules that hold the fee and asks before it is taken from them. Returns
// true when the change may go on, false when the user cancelled; it writes nothing itself, and
// giveFee uses the holders it found.
bool DiscountsTab::release_fee(int scheduleRow, const QString& feeKey, QList<int>& holders)
{
    holders.clear();
    // Clearing the fee takes it from no other schedule, and schedules without a fee must not count
    // as holders of the same one.
    if (feeKey.isEmpty())
        return true;
    const Grid& grid = tlstdiscounts->grid();
    for (int i = 0; i < grid.topRowCount(); ++i) {
        const int row = grid.topRow(i);
        // The schedule itself is skipped: after an edit in place its own cell already shows the
        // new fee and would otherwise be found as a holder.
        if (row != scheduleRow && grid.text(row, kApplies) == feeKey)
            holders << row;
    }
    if (holders.isEmpty())
        return true;
    return Dialogs::ask({QStringLiteral("Confirm Fee Discount Change"),
                         QStringLiteral("Are you sure you want to change the discount schedule "
                                        "for this fee to '%1'?")
                             .arg(grid.text(scheduleRow, kDiscountDescription)),
                         Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok}) ==
           Dialogs::Ok;
}

// Takes the holders found by release_fee, so that has to be called first and must have returned
// true. The cells are changed only after the commit, so an update that throws leaves them alone.
void DiscountsTab::giveFee(int scheduleRow, const QString& feeKey, const QList<int>& holders)
{
    Grid& grid = tlstdiscounts->grid();
    {
        // The others let go first: a fee is held by one live schedule at most.
        Db::Transaction tx(conn());
        for (int holder : holders) {
            const Db::EditedRecord shown = scheduleRecord(grid, holder);
            Db::goneByName(shown, [&] {
                Db::updateRecord(
                    conn(), QStringLiteral("update [fee discounts] set [feek] = null where k = ?"),
                    {shown.key}, shown.what);
            });
        }
        const Db::EditedRecord shown = scheduleRecord(grid, scheduleRow);
        Db::goneByName(shown, [&] {
            // An empty key is stored as null, not as empty text.
            Db::updateRecord(
                conn(), QStringLiteral("update [fee discounts] set [feek] = ? where k = ?"),
                {feeKey.isEmpty() ? QVariant() : QVariant(feeKey), shown.key}, shown.what);
        });
        tx.commit();
    }
    // The grid has to follow at once, because release_fee looks for holders in these cells and not
    // in the database.
    for (int holder : holders)
        grid.setValue(holder, kApplies, QString());
    grid.setValue(scheduleRow, kApplies, feeKey);
}

// Tells whether the editor belongs to the fee cell of a schedule. Both levels have a column 2, so
// the depth is needed to tell the fee from a place's rebate.
bool DiscountsTab::editsFee(const QWidget* editor) const
{
    const QModelIndex index = FeeLists::editedCell(*tlstdiscounts, editor);
    const Grid& grid = tlstdiscounts->grid();
    const int row = grid.itemModel()->rowOf(index);
    // The row is tested first, so that the depth is not asked for an invalid row.
    return row >= 0 && grid.rowDepth(row) == 0 && index.column() == kAppliesColumn;
}

// Called for Delete or Backspace in the fee's drop-down. Unlike an edit in place, it needs no
// release_fee, as no other schedule loses its fee.
void DiscountsTab::clear_fee(QWidget* editor)
{
    if (!editsFee(editor))
        return;
    Grid& grid = tlstdiscounts->grid();
    // Found before the edit is left, because it is the open editor that leads to the cell.
    const int row = grid.itemModel()->rowOf(FeeLists::editedCell(*tlstdiscounts, editor));
    // The edit is left, not stored: the fee goes at once, without a question.
    FeeLists::leaveEdit(*tlstdiscounts, editor);
    const Db::EditedRecord shown = scheduleRecord(grid, row);
    writeShown([&] {
        Db::goneByName(shown, [&] {
            Db::updateRecord(conn(),
                             QStringLiteral("update [fee discounts] set [feek] = null where k = ?"),
                             {shown.key}, shown.what);
        });
    });
    grid.setValue(row, kApplies, QString());
}

// Reads the fee from the database rather than from a remembered value, so the cell is right even
// if it was changed elsewhere meanwhile.
void DiscountsTab::showStoredFee(int row)
{
    Grid& grid = tlstdiscounts->grid();
    grid.setValue(
        row, kApplies,
        conn().scalarNative(QStringLiteral("select feek from [fee discounts] where k = ?"),
                            {grid.text(row, kDiscountKey)}));
}

// --- Edits in place ------------------------------------------------------------------------------

void DiscountsTab::cellEdited(int row, int column)
{
    // An editor that loses the focus to a message commits again: that second store is passed
    // over.
    if (m_storing)
        return;
    // The flag is restored when the function is left, by an exception as well, so a failed store
    // does not block later edits.
    const QScopedValueRollback storing(m_storing, true);
    const Grid& grid = tlstdiscounts->grid();
    // Row depth and column together choose the store. The Student column of a place is below the
    // first money column and so is not stored. storeMoney handles its own errors and therefore
    // runs without writeShown.
    if (grid.rowDepth(row) == 0 && column == kDescriptionColumn)
        writeShown([&] { storeDescription(row); });
    else if (grid.rowDepth(row) == 0 && column == kAppliesColumn)
        writeShown([&] { storeFee(row); });
    else if (grid.rowDepth(row) == 1 && column >= kFirstMoneyColumn)
        storeMoney(row, column);
}

// Wraps a write so that a record found gone reloads the list before the error goes on to the
// caller. Other exceptions pass through without a reload. Code after the call may count on the
// write having succeeded and on its row numbers being unchanged.
void DiscountsTab::writeShown(const std::function<void()>& write)
{
    try {
        write();
    } catch (const Db::RecordGoneError&) {
        fill_discounts();
        enablebuttons();
        throw;
    }
}

// Stores the trimmed name if it is not blank and has not been changed elsewhere; otherwise the
// cell goes back to the name in the database.
void DiscountsTab::storeDescription(int row)
{
    Grid& grid = tlstdiscounts->grid();
    const QString key = grid.text(row, kDiscountKey);
    // Resets the visible name, the hidden one and the row text together; if one were left behind,
    // the next edit would be checked against, or reported under, an old name.
    const auto showStored = [&] {
        const QVariant stored = conn().scalarNative(
            QStringLiteral("select description from [fee discounts] where k = ?"), {key});
        grid.setValue(row, kDiscountDescription, stored);
        grid.setValue(row, kStoredDescription, stored);
        grid.setRowText(row, stored.toString());
    };
    const QString description = grid.text(row, kDiscountDescription).trimmed();
    if (description.isEmpty()) {
        Dialogs::inform(QStringLiteral("Edit Error"), QStringLiteral("Name cannot be blank"),
                        Dialogs::Icon::Critical);
        showStored();
        return;
    }
    // The name as last loaded, not as typed: it is the condition of the update and also names the
    // schedule in messages.
    const QVariant loaded = grid.value(row, kStoredDescription);
    try {
        Db::updateChanged(
            conn(),
            {QStringLiteral("[fee discounts]"), QStringLiteral("k"), key,
             QStringLiteral("discount schedule"), loaded.toString()},
            {{QStringLiteral("[description]"), QStringLiteral("Name"), loaded, description}});
    } catch (...) {
        // The refused name is taken off the screen before the error is passed on; if the record is
        // gone, writeShown then reloads the list.
        showStored();
        throw;
    }
    // The trimmed form is put back, so that the cell matches what was stored even when spaces were
    // typed around it.
    grid.setValue(row, kDiscountDescription, description);
    grid.setValue(row, kStoredDescription, description);
    grid.setRowText(row, description);
}

// The cell already holds the new fee when this runs, so a cancelled question and a failed write
// both have to put the stored fee back.
void DiscountsTab::storeFee(int row)
{
    const QString fee = tlstdiscounts->grid().text(row, kApplies);
    QList<int> holders;
    try {
        if (release_fee(row, fee, holders)) {
            giveFee(row, fee, holders);
            return;
        }
    } catch (...) {
        showStoredFee(row);
        throw;
    }
    // Kept where it was: the cell shows what the database holds.
    showStoredFee(row);
}

// Stores one amount of a place and reports errors itself rather than throwing them on. The visible
// cell ends up with the saved amount, or with the stored one when saving failed.
void DiscountsTab::storeMoney(int row, int column)
{
    Grid& grid = tlstdiscounts->grid();
    // Column 2 gives entry 0, the rebate; column 5 gives entry 3, the family maximum. A smaller
    // column would index before the table, which cellEdited rules out.
    const MoneyColumn& money = kMoney[column - kFirstMoneyColumn];
    const QString cell = QString::fromLatin1(money.key);
    const QString stored = QString::fromLatin1(money.stored);
    const QString key = grid.text(row, kDiscountKey);
    try {
        const std::optional<Db::Currency> amount = FeeLists::typedMoney(
            grid.text(row, cell),
            TypedNumbers::cellPlace(QString::fromLatin1(money.caption), grid.rowText(row)));
        // Passes the last known stored amount along with the new one, so an amount changed
        // elsewhere is not silently overwritten.
        Db::updateChanged(conn(), placeRecord(grid, row),
                          {{QStringLiteral("[%1]").arg(stored), QString::fromLatin1(money.caption),
                            grid.value(row, storedKey(money)), FeeLists::moneyCell(amount)}});
        grid.setValue(row, cell, FeeLists::moneyCell(amount));
        // The saved amount becomes the condition of the next edit; with the old one left here, a
        // second edit of the same cell would look like a change made elsewhere.
        grid.setValue(row, storedKey(money), FeeLists::moneyCell(amount));
    } catch (const talvora::Error& error) {
        // Changed or deleted elsewhere: no fault of the program; the list shows what is stored.
        if (dynamic_cast<const Db::RecordElsewhereError*>(&error)) {
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), error.message(),
                            Dialogs::Icon::Warning);
            // The refill makes row invalid, hence the return before the code below that still uses
            // it.
            fill_discounts();
            enablebuttons();
            return;
        }
        Dialogs::inform(QStringLiteral("Amount Not Saved"),
                        QStringLiteral("The amount could not be saved, so the stored amount is "
                                       "shown again.\n\n") +
                            error.message(),
                        Dialogs::Icon::Critical);
        const QVariant storedNow = conn().scalarNative(
            QStringLiteral("select [%1] from [discount rows] where k = ?").arg(stored), {key});
        // The cell gets the amount in its display form, the hidden value stays as the database
        // returned it, as in fill_discounts.
        grid.setValue(row, cell, FeeLists::moneyCell(Db::Currency::fromVariant(storedNow)));
        grid.setValue(row, storedKey(money), storedNow);
    }
}

// Serves three kinds of object: the viewport, to catch new editors; the list, where the delete key
// deletes the row; and the editors, where it clears the fee. Returning true keeps the key from
// being handled further.
bool DiscountsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlstdiscounts->viewport()) {
        // An editor opening in the list: its Delete and Backspace come here first.
        if (event->type() == QEvent::ChildAdded) {
            if (auto* editor = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                editor->installEventFilter(this);
        }
        // The viewport is only listened to, so its events go on as usual.
        return false;
    }
    if (!ListCode::isDeleteKey(event))
        return false;
    if (watched == tlstdiscounts) {
        // Run through EventGuard because delete_discount can throw, and an exception must not
        // leave a Qt event handler.
        EventGuard::run([this] { delete_discount(); });
        return true;
    }
    auto* editor = qobject_cast<QWidget*>(watched);
    // In the name and money editors the key keeps its normal meaning and deletes text.
    if (!editor || !editsFee(editor))
        return false;
    EventGuard::run([&] { clear_fee(editor); });
    return true;
}
