// The size side of the item editor: the family's size list with its Stock ticks, prices and
// reorder figures, the editing of the size group's sizes, and the buttons' states.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/TypedCells.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedCellEditors.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/scancodectl.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Twips.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ItemSizes.h"
#include "stock/StockItemRecord.h"
#include "stock/StockQueries.h"
#include "stock/ui/frmItemEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Cell keys for the size list's rows. Of these six only stock gets a column in sizelist_init; the
// place, the removed mark, the UID and the two loaded values sit on the row without one, so code
// here is their only reader and writer.
const QString kSizeStock = QStringLiteral("stock");
const QString kSizeOrder = QStringLiteral("listorder");
const QString kSizeRemoved = QStringLiteral("removed");
const QString kSizeUid = QStringLiteral("UID");
const QString kSizeLoadedName = QStringLiteral("loadedsize");
const QString kSizeLoadedOrder = QStringLiteral("loadedorder");

// A size's place in its group; none when the cell holds no number.
std::optional<qint64> sizeListOrder(const Grid& grid, int row)
{
    // toLongLong clears the flag for an empty or non-numeric cell, which keeps a missing place
    // distinct from a place of 0. cmdAdd_Click counts a missing place as 0, while moveSize passes
    // over the row.
    bool number = false;
    const qint64 order = grid.value(row, kSizeOrder).toLongLong(&number);
    return number ? std::optional<qint64>(order) : std::nullopt;
}

} // namespace

// Builds the list with its button column and wires both. The size group combo must exist before
// this runs, because its signal is connected here.
void frmItemEdit::buildSizes(QVBoxLayout* column)
{
    tlstsizes = new GridView(this);
    tlstsizes->setObjectName(QStringLiteral("tlstsizes"));
    const auto button = [this](QPushButton*& target, const char* name, const QString& caption,
                               const QString& tip) {
        target = new QPushButton(caption, this);
        target->setObjectName(QString::fromLatin1(name));
        target->setToolTip(tip);
        target->setFixedWidth(32);
    };
    button(cmdAdd, "cmdAdd", QStringLiteral("+"), QStringLiteral("Add a size to the size group"));
    button(cmdDelete, "cmdDelete", QStringLiteral("-"),
           QStringLiteral("Remove the selected size from the size group"));
    button(cmdup, "cmdup", QStringLiteral("\u25B2"), QStringLiteral("Move the size up"));
    button(cmddown, "cmddown", QStringLiteral("\u25BC"), QStringLiteral("Move the size down"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdup, cmddown})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(tlstsizes, 1);
    row->addLayout(buttons);
    column->addLayout(row, 1);
    tlstsizes->setMinimumSize(Twips::toPixels(8300), Twips::toPixels(2400));

    connect(cmdAdd, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmItemEdit::cmdAdd_Click));
    connect(cmdDelete, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmItemEdit::cmdDelete_Click));
    connect(cmdup, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { moveSize(true); }); });
    connect(cmddown, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { moveSize(false); }); });
    // Qt emits activated only for a choice made by the user, so setting the combo's index from
    // code does not rebuild the list.
    connect(cmbsizegroups, &QComboBox::activated, this,
            EventGuard::guarded(this, &frmItemEdit::cmbsizegroups_Click));
    Grid& grid = tlstsizes->grid();
    // A new current row switches the barcode group as well as the buttons. A changed selection,
    // connected next, needs only the buttons, since cmdDelete depends on how many rows are
    // selected.
    connect(&grid, &Grid::currentRowChanged, this,
            [this] { EventGuard::run([&] { sizeRowChanged(); }); });
    connect(tlstsizes, &GridView::userSelectionChanged, this,
            [this] { EventGuard::run([&] { setbuttons(); }); });
    connect(&grid, &Grid::cellEdited, this,
            [this](int r, int c) { EventGuard::run([&] { sizeCellEdited(r, c); }); });
    // The same four column descriptions are used again in sizeCellEdited, so the editors and the
    // taking of the typed value go by the same rules.
    TypedCells::watchEditors(
        *tlstsizes, {sizeBuyCells(), sizeSellCells(), sizeReorderCells(), sizeNumberCells()});
    sizelist_init();
}

// --- Filling the list -------------------------------------------------------------------------

void frmItemEdit::sizelist_init()
{
    // Clears the list and describes its columns afresh. It runs once while the window is built and
    // again at each repopulate, where sizelist_repopulate only adds rows and so relies on this
    // clearing.
    Grid& grid = tlstsizes->grid();
    grid.clear();
    ListCode::listStyle(grid, false, true);
    GridLevel& level = grid.allLevels();
    // Seven columns for six descriptions: the specs below are numbered from 1, so column 0 gets
    // none.
    level.setColumnCount(7);
    using ListCode::ColumnSpec;
    const ColumnSpec columns[] = {
        {.column = 1,
         .caption = QStringLiteral("Description"),
         .key = QStringLiteral("desc"),
         .width = 2700,
         .editStart = 3},
        {.column = 2,
         .caption = QStringLiteral("Stock"),
         .key = kSizeStock,
         .width = 700,
         .editorKind = 1,
         .editStart = 2,
         .alignment = 5},
        {.column = 3,
         .caption = QStringLiteral("Default Buy"),
         .key = QStringLiteral("buy"),
         .width = 1400,
         .format = QStringLiteral("*Currency*"),
         .editStart = 3,
         .alignment = 8},
        {.column = 4,
         .caption = QStringLiteral("Sell"),
         .key = QStringLiteral("sell"),
         .width = 900,
         .format = QStringLiteral("*Currency*"),
         .editStart = 3,
         .alignment = 8},
        {.column = 5,
         .caption = QStringLiteral("Reorder"),
         .key = QStringLiteral("reorder"),
         .width = 900,
         .editStart = 3,
         .alignment = 8},
        {.column = 6,
         .caption = QStringLiteral("Number"),
         .key = QStringLiteral("minorder"),
         .width = 900,
         .editStart = 3,
         .alignment = 8},
    };
    for (const ColumnSpec& spec : columns)
        ListCode::addCol(level, spec);
    // Rows are sorted by their place in the group, a value with no column of its own. The numeric
    // compare puts place 10 after 9; compared as text it would come before 2.
    level.clearSortKeys();
    level.setSortKey(0, kSizeOrder);
    level.setSortCompare(0, GridLevel::CompareNumeric);
    level.setSorting(GridLevel::SortingOn);
}

// Reads the sizes of the chosen group together with this family's items and fills the list from
// scratch. Edits not yet saved in the old rows are not carried over.
void frmItemEdit::repopulate()
{
    BusyPointer busy;
    Grid& grid = tlstsizes->grid();
    {
        // The inner braces end the redraw hold once the rows are in, before selectSize picks the
        // current one.
        GridRedrawOff redrawOff(grid);
        sizelist_init();
        auto sizes =
            Db::Command::named(DBCalls::gConn(), Stock::itemsAndSizesQuery)
                .addParameter(QStringLiteral("thefamily"), m_family)
                .addParameter(QStringLiteral("thesizegroup"), ComboItems::currentKey(cmbsizegroups))
                .open();
        sizelist_repopulate(*sizes);
    }
    selectSize(m_itemk);
}

void frmItemEdit::sizelist_repopulate(Db::Recordset& sizes)
{
    Grid& grid = tlstsizes->grid();
    // The rollback restores the former value on every way out, including an error thrown by one of
    // the queries in the loop.
    const QScopedValueRollback loading(m_loading, true);
    // UIDs are counted per filling: three sizes get 1, 2 and 3, and the next size added by
    // cmdAdd_Click gets 4. They name barcode groups within this window and are not database keys.
    m_uid = 0;
    m_loadedSizes.clear();
    for (; !sizes.eof(); sizes.moveNext()) {
        const int row = grid.addRow(QString());
        // Each value is written through the row's id, looked up afresh, so it lands on the right
        // row even if the row's position shifts during the filling.
        const int id = grid.rowId(row);
        const auto set = [&](const char* key, const QVariant& value) {
            grid.setValue(grid.rowOfId(id), QString::fromLatin1(key), value);
        };
        set("desc", sizes.value(QStringLiteral("Sizes.Size")));
        set("listorder", sizes.value(QStringLiteral("listorder")));
        // As read: a save writes the size's name and place only where they were changed here.
        grid.setValue(grid.rowOfId(id), kSizeLoadedName, sizes.value(QStringLiteral("Sizes.Size")));
        grid.setValue(grid.rowOfId(id), kSizeLoadedOrder, sizes.value(QStringLiteral("listorder")));
        set("buy", sizes.value(QStringLiteral("default buy")));
        set("sell", sizes.value(QStringLiteral("default sell")));
        // A null reorder figure leaves the cell unset, which keeps "no figure" apart from a stored
        // 0. The minimum reorder below is treated alike.
        if (!sizes.isNull(QStringLiteral("reorderlevel")))
            set("reorder", sizes.value(QStringLiteral("reorderlevel")));
        if (!sizes.isNull(QStringLiteral("minimumreorder")))
            set("minorder", sizes.value(QStringLiteral("minimumreorder")));
        set("UID", ++m_uid);
        // A row without an item key is a size of the group that this family has no item for. It is
        // listed unticked and gets no loaded record and no barcodes.
        const bool made = !sizes.isNull(QStringLiteral("k"));
        if (made)
            set("k", sizes.value(QStringLiteral("k")));
        grid.cell(grid.rowOfId(id), kSizeStock).setCheck(made ? Qt::Checked : Qt::Unchecked);
        set("sizek", sizes.value(QStringLiteral("sizek")));
        if (made) {
            const QString key = sizes.text(QStringLiteral("k"));
            // Each made size costs one record load and one barcode query. The record is kept under
            // the item's key, where sizeItemWords finds its name.
            m_loadedSizes[key] = StockItemRecord::load(key);
            const auto codes = DBCalls::gConn().openRecordset(
                QStringLiteral("select * from [item barcodes] where [item] = ? and deleted is "
                               "null"),
                {sizes.value(QStringLiteral("k"))});
            // The group must be chosen before the codes are filled in. Its name is the row's UID
            // as text, the same one sizeRowChanged uses to show them.
            scancodes->setGroup(QString::number(m_uid));
            scancodes->fillotherscan(*codes);
        }
    }
    grid.sortNow();
}

// Makes the given item's row current, or, for an item without sizes, just points the barcodes at
// the item's own group. A key that matches no row leaves the current row as it was. Another window
// of the same family also calls this, through findfamilywindow.
void frmItemEdit::selectSize(const QString& itemKey)
{
    if (!chksize->isChecked()) {
        scancodes->setGroup(m_itemk.isEmpty() ? QStringLiteral("basic") : m_itemk);
        setbuttons();
        return;
    }
    Grid& grid = tlstsizes->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // The test for an empty key matters: sizes with no item have an empty k, so an empty key
        // would otherwise select the first of them.
        if (!itemKey.isEmpty() && grid.text(row, QStringLiteral("k")) == itemKey) {
            grid.clearSelection();
            grid.setRowSelected(row, true);
            grid.setCurrentRow(row);
            break;
        }
    }
    // Called whether or not a row matched, so the barcode group and the buttons fit the row that
    // is current now.
    sizeRowChanged();
}

// Pairs the name and place as read with those in the row now, so the two can be compared. A size
// added here has an empty key and invalid loaded values, and a place that is no number comes out
// as 0.
Stock::SizeEdit frmItemEdit::storedSize(int row) const
{
    const Grid& grid = tlstsizes->grid();
    return {.key = grid.text(row, QStringLiteral("sizek")),
            .loadedName = grid.value(row, kSizeLoadedName),
            .loadedOrder = grid.value(row, kSizeLoadedOrder),
            .name = grid.text(row, QStringLiteral("desc")),
            .listOrder = grid.value(row, kSizeOrder).toLongLong()};
}

// Names the size as it was loaded, not as retyped: a size read as "M" and renamed "Medium" is
// still called "M". An added size has no loaded name, so its typed one is used.
QString frmItemEdit::sizeWords(int row) const
{
    const Grid& grid = tlstsizes->grid();
    const QVariant loaded = grid.value(row, kSizeLoadedName);
    return QStringLiteral("The size \"%1\"")
        .arg(loaded.isValid() ? loaded.toString() : grid.text(row, QStringLiteral("desc")));
}

QString frmItemEdit::sizeItemWords(int row) const
{
    const Grid& grid = tlstsizes->grid();
    const auto loaded = m_loadedSizes.find(grid.text(row, QStringLiteral("k")));
    const QVariant size = grid.value(row, kSizeLoadedName);
    // Both texts go into one arg call, which fills the markers in a single pass, so an item name
    // containing "%2" is not taken for a marker. A size with no loaded item falls back on the name
    // box.
    return QStringLiteral("The item \"%1\" in size %2")
        .arg(loaded != m_loadedSizes.end() ? loaded->second.record().name : txtname->text(),
             size.isValid() ? size.toString() : grid.text(row, QStringLiteral("desc")));
}

bool frmItemEdit::sizeTicked(int row) const
{
    return tlstsizes->grid().cell(row, kSizeStock).check() == Qt::Checked;
}

// An unset cell reads as false, so only stored sizes marked by cmdDelete_Click count as removed.
bool frmItemEdit::sizeRemoved(int row) const
{
    return tlstsizes->grid().value(row, kSizeRemoved).toBool();
}

// --- The list's notifications -----------------------------------------------------------------

void frmItemEdit::sizeRowChanged()
{
    // Keeps the barcodes in step with the current row. When the item has no sizes the group is
    // left as selectSize set it.
    const Grid& grid = tlstsizes->grid();
    const int row = grid.currentRow();
    if (chksize->isChecked())
        scancodes->setGroup(row < 0 ? QString() : grid.text(row, kSizeUid));
    setbuttons();
}

// The two price columns pass no number rule and take the default one; the two reorder columns
// below give a range of their own.
TypedCells::Column frmItemEdit::sizeBuyCells()
{
    return {QStringLiteral("buy"), QStringLiteral("Default Buy")};
}

TypedCells::Column frmItemEdit::sizeSellCells()
{
    return {QStringLiteral("sell"), QStringLiteral("Sell")};
}

// Reorder figures are counts of units, as many as the single item's boxes take.
TypedCells::Column frmItemEdit::sizeReorderCells()
{
    return {QStringLiteral("reorder"), QStringLiteral("Reorder"),
            TypedNumbers::NumberRule::counted({.least = 0, .most = 9'999'999})};
}

TypedCells::Column frmItemEdit::sizeNumberCells()
{
    return {QStringLiteral("minorder"), QStringLiteral("Number"),
            TypedNumbers::NumberRule::counted({.least = 0, .most = 9'999'999})};
}

void frmItemEdit::sizeCellEdited(int row, int column)
{
    // Columns are found by key at each edit, so their order in sizelist_init can change freely.
    // The typed value is taken into the cell before change() is told.
    GridLevel& level = tlstsizes->grid().columnLevelOfRow(row);
    for (const TypedCells::Column& typed :
         {sizeBuyCells(), sizeSellCells(), sizeReorderCells(), sizeNumberCells()})
        if (column == level.columnIndex(typed.key))
            TypedCells::take(tlstsizes->grid(), row, typed);
    if (column == level.columnIndex(kSizeStock))
        change(sizeTicked(row)); // the barcodes follow the new tick at once
    else
        change();
}

void frmItemEdit::cmbsizegroups_Click()
{
    // The list must show the new group before the change is noted, since whyNotSave looks for a
    // tick among its rows.
    repopulate();
    change();
}

// --- Editing the sizes ------------------------------------------------------------------------

void frmItemEdit::cmdAdd_Click()
{
    if (ComboItems::currentKey(cmbsizegroups).isEmpty())
        return; // a size belongs to a group
    Grid& grid = tlstsizes->grid();
    // A new size goes to the end: places 1, 2 and 5 give it 6, and an empty list gives it 1.
    // Stored sizes marked as removed are still rows and count too.
    qint64 highest = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        highest = std::max(highest, sizeListOrder(grid, row).value_or(0));
    // The new row gets no sizek, k or loaded values. The empty sizek is how cmdDelete_Click knows
    // that the size was never stored.
    int id = 0;
    {
        const QScopedValueRollback loading(m_loading, true);
        GridRedrawOff redrawOff(grid);
        id = grid.rowId(grid.addRow(QString()));
        const auto set = [&](const char* key, const QVariant& value) {
            grid.setValue(grid.rowOfId(id), QString::fromLatin1(key), value);
        };
        set("listorder", highest + 1);
        set("desc", QStringLiteral("New Size"));
        set("buy", 0);
        set("sell", 0);
        // A barcode group of its own, so codes scanned for the new size are kept.
        set("UID", ++m_uid);
        grid.cell(grid.rowOfId(id), kSizeStock).setCheck(Qt::Unchecked);
    }
    // The row is found again by its id, because the sort by place may have moved it.
    const int row = grid.rowOfId(id);
    grid.clearSelection();
    grid.setRowSelected(row, true);
    grid.setCurrentRow(row);
    if (tlstsizes->isVisible())
        tlstsizes->editCell(row, grid.columnLevelOfRow(row).columnIndex(QStringLiteral("desc")));
    change();
}

void frmItemEdit::cmdDelete_Click()
{
    Grid& grid = tlstsizes->grid();
    if (grid.selectedCount() == 0)
        return;
    // The ids are gathered first, since row numbers shift once rows start to go.
    QList<int> ids;
    for (int i = 0; i < grid.selectedCount(); ++i)
        ids << grid.rowId(grid.selectedRow(i));
    // A size other items are still made in stays: they could no longer be reached.
    QStringList users;
    for (int id : std::as_const(ids)) {
        const QString sizek = grid.text(grid.rowOfId(id), QStringLiteral("sizek"));
        if (sizek.isEmpty())
            continue;
        users << Stock::itemsMadeInSize(sizek, m_family);
    }
    // One size in use stops the whole deletion, including the other selected sizes. Several sizes
    // can name the same item, hence the removal of duplicates.
    if (!users.isEmpty()) {
        users.removeDuplicates();
        Dialogs::inform(QStringLiteral("Size In Use"),
                        QStringLiteral("The selected size is also used by %1, so it cannot be "
                                       "removed from its size group. Stop making those items in "
                                       "this size first.")
                            .arg(users.join(QStringLiteral(", "))),
                        Dialogs::Icon::Warning);
        return;
    }
    if (Dialogs::ask({QStringLiteral("Confirm Deletion"),
                      QStringLiteral("This removes the selected size from ALL items using it, "
                                     "are you sure?"),
                      Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel}) != Dialogs::Ok)
        return;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const int row = grid.rowOfId(*it);
        if (grid.text(row, QStringLiteral("sizek")).isEmpty()) {
            grid.removeRow(row); // never stored: it simply goes
            continue;
        }
        // A stored size stays in the list, struck out and grey, so that sizeRemoved can still
        // report it.
        grid.setValue(row, kSizeRemoved, true);
        GridStyle& look = grid.rowStyle(row);
        look.strikeOut = true;
        look.textColour = QColor(Qt::gray);
    }
    change();
}

// Swaps the current size's place with its nearest neighbour by value, not by row. With places 2, 5
// and 9, moving 5 up gives that size 2 and the other 5; gaps in the numbering stay.
void frmItemEdit::moveSize(bool up)
{
    Grid& grid = tlstsizes->grid();
    const int current = grid.currentRow();
    if (current < 0)
        return;
    const auto mine = sizeListOrder(grid, current);
    if (!mine)
        return;
    int found = -1;
    // Going up, -1 lets a place of 0 be found. Going down, the 0 is never compared, because the
    // first larger place is taken while found is still negative.
    qint64 best = up ? -1 : 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto order = sizeListOrder(grid, row);
        if (!order)
            continue;
        const bool better =
            up ? (*order<*mine&& * order> best) : (*order > *mine && (found < 0 || *order < best));
        if (better) {
            found = row;
            best = *order;
        }
    }
    if (found < 0)
        return;
    // Both places are written by row number before sortNow reorders the rows. The id then finds
    // the moved size, which stays current and can be moved again.
    const int currentId = grid.rowId(current);
    grid.setValue(found, kSizeOrder, *mine);
    grid.setValue(current, kSizeOrder, best);
    grid.sortNow();
    grid.setCurrentRow(grid.rowOfId(currentId));
    change();
}

// --- Buttons ----------------------------------------------------------------------------------

void frmItemEdit::setbuttons(std::optional<bool> scanEnabled)
{
    const Grid& grid = tlstsizes->grid();
    const int current = grid.currentRow();
    const bool sizes = chksize->isChecked();
    // Rows are sorted by place, so being the first or last row means there is nothing further to
    // move past.
    cmdup->setEnabled(sizes && current > 0);
    cmddown->setEnabled(sizes && current >= 0 && current < grid.rowCount() - 1);
    cmdDelete->setEnabled(sizes && grid.selectedCount() > 0);
    cmdAdd->setEnabled(sizes && !ComboItems::currentKey(cmbsizegroups).isEmpty());
    // The caller's value wins when one is given. Otherwise barcodes are open for an item without
    // sizes, or when the current size is ticked.
    scancodes->enabled(scanEnabled.value_or(!sizes || (current >= 0 && sizeTicked(current))));
    Routines::allowCommand(*btnOK, whyNotSave());
}

QString frmItemEdit::whyNotSave() const
{
    // The first obstacle found is the one told, and an empty text means the item may be saved.
    // Missing name and category come before the test for changes, so a blank new item asks for its
    // name instead of saying that nothing was changed.
    if (m_gone)
        return Db::nothingToSaveTo(QStringLiteral("item"));
    if (Routines::trimBlanks(txtname->text()).isEmpty())
        return QStringLiteral("Enter the Name.");
    if (Routines::trimBlanks(cmbcategory->currentText()).isEmpty())
        return QStringLiteral("Choose the Category.");
    if (!m_changed)
        return QStringLiteral("Nothing has been changed.");
    if (!chksize->isChecked())
        return {};
    // A family needs its size group and at least one size it is made in.
    if (ComboItems::currentKey(cmbsizegroups).isEmpty())
        return QStringLiteral("Choose the Size Group.");
    const Grid& grid = tlstsizes->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (sizeTicked(row))
            return {};
    }
    return QStringLiteral("Tick a size it is made in, in the list of sizes.");
}

// Looks for another open editor of the same family, shows this window's item in it and brings it
// to the front. True tells the caller that such a window took over. An empty family is refused
// first, as two items without one would otherwise match.
bool frmItemEdit::findfamilywindow()
{
    if (m_family.isEmpty())
        return false;
    for (QWidget* window : WindowFactory::loadedOfKind(StockItemKind)) {
        auto* other = qobject_cast<frmItemEdit*>(window);
        if (!other || other == this || other->family() != m_family)
            continue;
        other->selectSize(m_itemk);
        if (other->isMinimized())
            other->showNormal();
        other->raise();
        other->activateWindow();
        return true;
    }
    return false;
}
