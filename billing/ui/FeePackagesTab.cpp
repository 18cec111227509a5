/*
 * Shows the fee packages as a two-level list, packages with their fees below, and writes changes
 * made there straight to the database. fill_fees builds the rows and keeps in hidden cells the
 * keys and the values as stored; in-place edits arrive at cellEdited, which passes them to renamed
 * or repriced, and these use the stored values as conditions of the update. Those cells must
 * therefore change together with the database. Drops from the item library insert links between
 * package and fee, and deletions only stamp a date. When a record has gone meanwhile, the list is
 * filled again, which makes row numbers taken earlier useless.
 */
#include "billing/ui/FeePackagesTab.h"

#include "billing/ui/FeeLists.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cDrag.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QPushButton>
#include <QScopedValueRollback>

namespace {

const QString kPackageKey = QStringLiteral("k");
const QString kPackageDescription = QStringLiteral("description");
const QString kName = QStringLiteral("Name");
const QString kPrice = QStringLiteral("price");
// The key of the link between a package and a fee. Fee rows are updated and deleted by it, because
// dropped does not check whether the package already has the fee, and two such rows would differ
// only here.
const QString kLink = QStringLiteral("linkk");
// The package's name and the fee's price as stored when shown: the conditions of their edits.
const QString kStoredDescription = QStringLiteral("storedDescription");
const QString kStoredPrice = QStringLiteral("storedPrice");

Db::Connection& conn()
{
    return DBCalls::gConn();
}

} // namespace

FeePackagesTab::FeePackagesTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ppack"));
    cmdAddPack = FeeLists::addButton(this, "cmdAddPack", QStringLiteral("New Package"));
    cmddelpack = FeeLists::addButton(this, "cmddelpack", QStringLiteral("-"),
                                     QStringLiteral("Delete the selected package or fee"));
    tlstFeeStruct = FeeLists::addList(
        this, "tlstFeeStruct",
        QStringLiteral("Drag-Drop Fees from the Items Window add them to a package."),
        {cmdAddPack, cmddelpack});

    // The list takes drops but is no drag source: only presses and drags over it are handled.
    m_drag = FeeLists::takeDropsAndEdits(
        *tlstFeeStruct, this, [this](double x, double y) { dropped(x, y); },
        [this](int row, int column) { cellEdited(row, column); });
    connect(tlstFeeStruct, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run([&] { m_drag->MouseDown(buttons, modifiers, float(x), float(y)); });
            });
    connect(tlstFeeStruct, &GridView::userSelectionChanged, this, &FeePackagesTab::rowsChanged);
    TypedCells::watchEditors(*tlstFeeStruct, {{kPrice, QStringLiteral("Price")}});
    connect(cmdAddPack, &QPushButton::clicked, this,
            EventGuard::guarded(this, &FeePackagesTab::cmdAddPack_Click));
    connect(cmddelpack, &QPushButton::clicked, this,
            EventGuard::guarded(this, &FeePackagesTab::delete_package));
}

void FeePackagesTab::init_fees()
{
    // The package name is the row's own text in column 0 and is edited as plain text, starting
    // from what the cell holds.
    GridColumn& column = FeeLists::setNameColumn(*tlstFeeStruct, kPackageDescription);
    column.style().edit.kind = GridEditSettings::Text;
    column.style().edit.start = GridEditSettings::CurrentCell;
}

// Columns belong to the child level of one package, so this must run for each new package row
// before fees are put under it. Column 0 gets no width, and the name shows in column 1. The price
// must stay in column 2, since cellEdited recognises a new price by that number.
void FeePackagesTab::init_feelist(int packageRow)
{
    GridLevel& level = tlstFeeStruct->grid().childLevel(packageRow);
    level.setColumnCount(3);
    level.setColumnWidth(0, 0);
    ListCode::addHeadCol(level, 1, QStringLiteral("Fee"), kName);
    level.setColumnWidth(1, 2200);
    ListCode::addHeadCol(level, 2, QStringLiteral("Price"), kPrice);
    level.setColumnWidth(2, 1200);
    FeeLists::setMoneyColumn(level, 2);
    level.setSortKey(0, kName);
}

void FeePackagesTab::fill_fees()
{
    Grid& grid = tlstFeeStruct->grid();
    ExpandedList state;
    int current = -1;
    // Taken before the rows are cleared and given back at the end, matched by key because row
    // numbers may differ after the refill.
    state.recordListState(grid, current, kPackageKey);
    // Ordered by the package's key after its description, so that the fees of two packages
    // of one name never mix.
    const auto rows = conn().openRecordset(QStringLiteral(
        "SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee Groups] LEFT JOIN [Fee "
        "Group Links - active] ON [Fee Groups].k = [Fee Group Links - active].[Fee Group "
        "Link].groupk WHERE ((([Fee Groups].deleted) Is Null)) ORDER BY [Fee "
        "Groups].description, [Fee Groups].k, [Fee Group Links - active].name"));
    // Cleared only once the query has opened, so a query that fails leaves the old rows standing.
    grid.clear();
    QString previous;
    int package = -1;
    // Sorts the fees of the package just finished. It runs when the next package begins and once
    // more after the loop for the last one; with no package yet, the index is -1 and nothing
    // happens.
    const auto sortFees = [&] {
        if (package >= 0)
            grid.childLevel(package).setSorting(GridLevel::SortingOn);
    };
    for (; !rows->eof(); rows->moveNext()) {
        const QString key = rows->text(QStringLiteral("Fee Groups.k"));
        // The join repeats the package on the row of each of its fees, so a new key marks a new
        // package. Rows with keys A, A, B give package A with two fees, then package B with one.
        if (package < 0 || key != previous) {
            // Must come before package is overwritten, as it sorts the package that index still
            // points to.
            sortFees();
            const QString description = rows->textOr(kPackageDescription, {});
            package = grid.addRow(description);
            grid.setValue(package, kPackageKey, key);
            // The raw value is kept, null included, whereas the visible name turns null into empty
            // text. The later update compares with what the table really holds.
            grid.setValue(package, kStoredDescription, rows->value(kPackageDescription));
            init_feelist(package);
            previous = key;
        }
        // A package without active fees comes out of the left join as one row with a null name:
        // the package is shown, with nothing under it.
        if (rows->isNull(QStringLiteral("name")))
            continue;
        const QString name = rows->text(QStringLiteral("name"));
        const int fee = grid.addChildRow(package, name);
        grid.setValue(fee, kPackageKey, rows->text(QStringLiteral("fee group links - active.k")));
        grid.setValue(fee, kName, name);
        grid.setValue(fee, kPrice, FeeLists::moneyCellOf(*rows, kPrice));
        grid.setValue(fee, kLink, rows->text(kLink));
        // Kept beside the visible price, which the user's typing overwrites before repriced runs.
        grid.setValue(fee, kStoredPrice, rows->value(kPrice));
    }
    sortFees();
    state.resetListState(grid, current, kPackageKey);
}

void FeePackagesTab::cmdAddPack_Click()
{
    Grid& grid = tlstFeeStruct->grid();
    int row = -1;
    {
        // The block ends before the name is opened for editing, so drawing is on again by then.
        GridRedrawOff redrawOff(grid);
        // Written as a package the member window offers.
        const QString key = DBCalls::insertkeyed(
            QStringLiteral("insert into [fee groups] (DB, description, [type]) "
                           "values (?, 'New Package', 1)"),
            {DBCalls::gDB()}, QStringLiteral("[fee groups]"), true, kPackageKey);
        // No key means no package was stored, so no row is added and nobody is told of a change.
        if (key.isEmpty()) {
            Dialogs::inform(QStringLiteral("Add Error"), QStringLiteral("Error adding Package"),
                            Dialogs::Icon::Critical);
            return;
        }
        row = grid.addRow(QStringLiteral("New Package"));
        grid.setValue(row, kPackageKey, key);
        // Must be the same text as in the insert above, because renamed uses it as the expected
        // old name.
        grid.setValue(row, kStoredDescription, QStringLiteral("New Package"));
        init_feelist(row);
    }
    grid.setCurrentRow(row);
    // The package is already stored under its default name, so leaving this edit without typing
    // still keeps it. A typed name comes back through cellEdited as an ordinary rename.
    tlstFeeStruct->editRowText(row);
    FeeLists::sendRefillfees();
    emit rowsChanged();
}

void FeePackagesTab::cellEdited(int row, int column)
{
    // The handlers write cells themselves; an edit reported while one is being stored is ignored,
    // so they cannot start a second store.
    if (m_storing)
        return;
    // Put back on leaving the function, also when a handler throws; otherwise later edits would be
    // ignored.
    const QScopedValueRollback storing(m_storing, true);
    Grid& grid = tlstFeeStruct->grid();
    // Depth 0 is a package and depth 1 a fee. Only renamed needs writeShown, as repriced catches
    // its own errors and refills the list itself.
    if (grid.rowDepth(row) == 0 && column == 0)
        writeShown([&] { renamed(row); });
    else if (grid.rowDepth(row) == 1 && column == 2)
        repriced(row);
}

void FeePackagesTab::writeShown(const std::function<void()>& write)
{
    try {
        write();
    } catch (const Db::RecordGoneError&) {
        // Refilling first means the error is told over a list that is already up to date. Throwing
        // again also skips the caller's remaining steps, which still hold row numbers from before
        // the refill.
        fill_fees();
        emit rowsChanged();
        throw;
    }
}

void FeePackagesTab::renamed(int row)
{
    Grid& grid = tlstFeeStruct->grid();
    const QString key = grid.text(row, kPackageKey);
    // Reads the name afresh instead of using the hidden cell, which may be out of date if somebody
    // else renamed the package, and sets both cells so that the next edit starts from the current
    // value.
    const auto showStored = [&] {
        const QVariant stored = conn().scalarNative(
            QStringLiteral("select description from [fee groups] where k = ?"), {key});
        grid.setValue(row, kPackageDescription, stored);
        grid.setValue(row, kStoredDescription, stored);
    };
    // Outer spaces are dropped before the test, so a name of spaces alone is refused and " Summer
    // " is stored as "Summer".
    const QString name = grid.text(row, kPackageDescription).trimmed();
    if (name.isEmpty()) {
        Dialogs::inform(QStringLiteral("Edit Error"),
                        QStringLiteral("Package name cannot be blank"), Dialogs::Icon::Critical);
        showStored();
        return;
    }
    const QVariant loaded = grid.value(row, kStoredDescription);
    try {
        Db::updateChanged(
            conn(),
            {QStringLiteral("[fee groups]"), QStringLiteral("k"), key,
             QStringLiteral("fee package"), loaded.toString()},
            {{QStringLiteral("[description]"), QStringLiteral("Name"), loaded, name}});
    } catch (...) {
        // The typed name is taken back whatever went wrong. If the package has gone, writeShown
        // then refills the whole list.
        showStored();
        throw;
    }
    grid.setValue(row, kPackageDescription, name);
    // The new name becomes the condition of the next rename; with the old one left here, a second
    // edit would look like a change made elsewhere.
    grid.setValue(row, kStoredDescription, name);
    FeeLists::sendRefillfees();
}

void FeePackagesTab::repriced(int row)
{
    Grid& grid = tlstFeeStruct->grid();
    // Read ahead of the try, since the error path needs it to fetch the stored price.
    const QString link = grid.text(row, kLink);
    try {
        // A blank cell is stored as a price of zero, not as null. Unreadable text throws here,
        // before the update, so the table is not touched.
        const Db::Currency price =
            FeeLists::typedMoney(
                grid.text(row, kPrice),
                TypedNumbers::cellPlace(QStringLiteral("Price"), grid.text(row, kName)))
                .value_or(Db::Currency());
        Db::updateChanged(conn(),
                          {QStringLiteral("[fee group link]"), QStringLiteral("linkk"), link,
                           QStringLiteral("fee of the package"), grid.text(row, kName)},
                          {{QStringLiteral("[price]"), QStringLiteral("Price"),
                            grid.value(row, kStoredPrice), QVariant::fromValue(price)}});
        grid.setValue(row, kPrice, QVariant::fromValue(price));
        grid.setValue(row, kStoredPrice, QVariant::fromValue(price));
    } catch (const talvora::Error& error) {
        // Changed or deleted elsewhere: no fault of the program; the list shows what is stored.
        if (dynamic_cast<const Db::RecordElsewhereError*>(&error)) {
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), error.message(),
                            Dialogs::Icon::Warning);
            // The refill may move or remove this row, so the function has to return without using
            // the row number again.
            fill_fees();
            emit rowsChanged();
            return;
        }
        // The list shows only what the database holds.
        Dialogs::inform(QStringLiteral("Price Not Saved"),
                        QStringLiteral("The price could not be saved, so the stored price is "
                                       "shown again.\n\n") +
                            error.message(),
                        Dialogs::Icon::Critical);
        // For other errors only this row is put right, from a fresh read. A null price gives an
        // empty cell, while the hidden cell keeps the raw value as the next condition.
        const QVariant stored = conn().scalarNative(
            QStringLiteral("select price from [fee group link] where linkk = ?"), {link});
        grid.setValue(row, kPrice, FeeLists::moneyCell(Db::Currency::fromVariant(stored)));
        grid.setValue(row, kStoredPrice, stored);
    }
}

void FeePackagesTab::dropped(double x, double y)
{
    GridView* source = FeeLists::dragSourceList();
    if (!source)
        return;
    Grid& grid = tlstFeeStruct->grid();
    const Grid& from = source->grid();
    // Gives the row under the drop point, or a negative number when there is none.
    const int hit = m_drag->finditem(x, y);
    if (hit < 0) {
        // A miss is no failure: fees are told where they go; anything else (a member from the
        // browser) was never meant for this list.
        bool fees = false;
        // Stops at the first fee found, as one is enough to show that the drop was meant for a
        // package.
        for (int i = 0; i < from.selectedCount() && !fees; ++i)
            fees = FeeLists::isFeeRow(from, from.selectedRow(i));
        if (fees)
            Dialogs::inform(
                QStringLiteral("No Package"),
                QStringLiteral("You need to drop the fee item onto a specific package."));
        return;
    }
    // A drop on a fee counts as a drop on the package above it.
    const int package = grid.rowDepth(hit) == 0 ? hit : grid.parentRow(hit);
    const QString packageKey = grid.text(package, kPackageKey);
    bool skipped = false;
    // Each fee is inserted by itself, outside a shared transaction. If the third of four fails,
    // the first two stay stored and listed, and the fourth is not tried.
    for (int i = 0; i < from.selectedCount(); ++i) {
        const int row = from.selectedRow(i);
        if (!FeeLists::isFeeRow(from, row)) {
            skipped = true;
            continue;
        }
        const FeeLists::DraggedFee fee = FeeLists::draggedFee(from, row);
        GridRedrawOff redrawOff(grid);
        const QString link = DBCalls::insertkeyed(
            QStringLiteral("insert into [fee group link] (db, groupk, itemk, [price]) "
                           "values (?, ?, ?, ?)"),
            {DBCalls::gDB(), packageKey, fee.key, QVariant::fromValue(fee.price)},
            QStringLiteral("[fee group link]"), true, kLink);
        if (link.isEmpty())
            throw talvora::Error(
                QStringLiteral("The fee '%1' could not be added to the package.").arg(fee.name));
        const int added = grid.addChildRow(package, fee.name);
        // On a fee row this cell holds the key of the fee, not of its package; the package is
        // found through parentRow.
        grid.setValue(added, kPackageKey, fee.key);
        grid.setValue(added, kName, fee.name);
        // The price is copied from the library row into the link, zero when that row had no
        // number, and can then be changed for this package alone.
        grid.setValue(added, kPrice, QVariant::fromValue(fee.price));
        grid.setValue(added, kLink, link);
        grid.setValue(added, kStoredPrice, QVariant::fromValue(fee.price));
    }
    // Told once after the loop, however many rows were passed over, so the fees among them have
    // already been added.
    if (skipped)
        Dialogs::inform(QStringLiteral("Not a fee"),
                        QStringLiteral("You can only drop fee items on this list."));
}

void FeePackagesTab::delete_package()
{
    Grid& grid = tlstFeeStruct->grid();
    if (grid.selectedCount() == 0)
        return;
    // Only the first selected row is deleted, even if more are selected.
    const int row = grid.selectedRow(0);
    if (grid.rowDepth(row) == 0) {
        const Dialogs::Button answer =
            Dialogs::ask({QStringLiteral("Confirm Deletion"),
                          QStringLiteral("Are you sure you want to delete the entire '%1' package?")
                              .arg(grid.text(row, kPackageDescription)),
                          Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
        if (answer != Dialogs::Ok)
            return;
        const QString key = grid.text(row, kPackageKey);
        writeShown([&] {
            // The fees and their package are marked in one transaction. If the package turns out
            // to be gone, the error leaves before commit, so its fees are not marked without it.
            Db::Transaction tx(conn());
            // Rows are stamped, not removed, and fill_fees leaves out stamped packages. The test
            // for null keeps the earlier date of fees deleted before.
            conn().execute(QStringLiteral("update [fee group link] set deleted = now() "
                                          "where groupk = ? and deleted is null"),
                           {key});
            Db::goneByName({QStringLiteral("[fee groups]"), QStringLiteral("k"), key,
                            QStringLiteral("fee package"), grid.text(row, kPackageDescription)},
                           [&] {
                               Db::updateRecord(conn(),
                                                QStringLiteral("update [fee groups] set deleted = "
                                                               "now() where k = ?"),
                                                {key}, QStringLiteral("fee package"));
                           });
            tx.commit();
        });
        // Reached only after the commit. When writeShown throws, the list has been refilled and
        // this number could point to another package.
        grid.removeRow(row);
    } else {
        // The last fee of a package stays.
        if (grid.childCount(grid.parentRow(row)) < 2)
            return;
        GridRedrawOff redrawOff(grid);
        // Keys and names are copied out of the row before the write, because a refill inside
        // writeShown would clear the cells they come from.
        const Db::EditedRecord fee{QStringLiteral("[fee group link]"), QStringLiteral("linkk"),
                                   grid.text(row, kLink), QStringLiteral("fee of the package"),
                                   grid.text(row, kName)};
        writeShown([&] {
            Db::goneByName(fee, [&] {
                Db::updateRecord(
                    conn(),
                    QStringLiteral("update [fee group link] set deleted = now() where linkk = ?"),
                    {fee.key}, fee.what);
            });
        });
        grid.removeRow(row);
    }
    // Comes only after a row was removed; a cancelled question or a last fee that stays returns
    // earlier without the signal.
    emit rowsChanged();
}
