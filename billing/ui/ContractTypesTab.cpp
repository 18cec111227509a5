/*
 * Lists the contract types and lets the user add, open and delete them. Adding and opening both
 * end in edit(), which shows the editor and then reads the list again, while a deletion writes to
 * the database itself and removes just the one row. Each grid row carries the type's key under
 * kTypeKey, and every action on a row finds its record through that key. rowsChanged() is emitted
 * after each of these changes and when the user's selection changes; fill_contracttypes() does not
 * emit it, so its callers here do.
 */
#include "billing/ui/ContractTypesTab.h"

#include "billing/ui/FeeLists.h"
#include "billing/ui/dlgcontracttype.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/GridRedrawOff.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QPushButton>

namespace {

const QString kTypeKey = QStringLiteral("k");
const QString kTypeDescription = QStringLiteral("description");

} // namespace

ContractTypesTab::ContractTypesTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pContractType"));
    cmdAddContractType =
        FeeLists::addButton(this, "cmdAddContractType", QStringLiteral("New Contract Type"));
    cmdDelContractType = FeeLists::addButton(this, "cmdDelContractType", QStringLiteral("-"),
                                             QStringLiteral("Delete the selected contract type"));
    tlstcontracttype = FeeLists::addList(this, "tlstcontracttype", QString(),
                                         {cmdAddContractType, cmdDelContractType});

    connect(cmdAddContractType, &QPushButton::clicked, this,
            EventGuard::guarded(this, &ContractTypesTab::cmdAddContractType_Click));
    connect(cmdDelContractType, &QPushButton::clicked, this,
            EventGuard::guarded(this, &ContractTypesTab::delete_contracttype));
    connect(tlstcontracttype, &GridView::rowDoubleClicked, this,
            [this](int row, int) { EventGuard::run([&] { openType(row); }); });
    connect(tlstcontracttype, &GridView::userSelectionChanged, this,
            &ContractTypesTab::rowsChanged);
}

void ContractTypesTab::init_contracttypes()
{
    FeeLists::setNameColumn(*tlstcontracttype, kTypeDescription);
}

void ContractTypesTab::fill_contracttypes()
{
    Grid& grid = tlstcontracttype->grid();
    GridRedrawOff redrawOff(grid);
    ExpandedList state;
    int current = -1;
    // The state is recorded before clear() and put back after the refill, matched by key, because
    // row numbers may shift when types are added, renamed or deleted.
    state.recordListState(grid, current, kTypeKey);
    const auto types = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT * FROM [contract type] where deleted is null order BY description"));
    grid.clear();
    for (; !types->eof(); types->moveNext()) {
        const int row = grid.addRow(types->textOr(kTypeDescription, {}));
        grid.setValue(row, kTypeKey, types->text(QStringLiteral("contracttypek")));
    }
    state.resetListState(grid, current, kTypeKey);
}

void ContractTypesTab::cmdAddContractType_Click()
{
    edit(QString());
}

void ContractTypesTab::openType(int row)
{
    // A negative row stands for no row. Without this test the editor could be opened with a key
    // that belongs to no listed type.
    if (row >= 0)
        edit(tlstcontracttype->grid().text(row, kTypeKey));
}

// An empty key starts a new type. The list is read again however the editor was closed, since the
// result of exec() is not used.
void ContractTypesTab::edit(const QString& typeKey)
{
    {
        // The inner block destroys the dialog before the list is refilled.
        dlgcontracttype editor(window());
        editor.setagreement(typeKey);
        editor.exec();
    }
    fill_contracttypes();
    emit rowsChanged();
}

void ContractTypesTab::delete_contracttype()
{
    Grid& grid = tlstcontracttype->grid();
    if (grid.selectedCount() == 0)
        return;
    // Just the first selected row is deleted, even if more are selected.
    const int row = grid.selectedRow(0);
    const Dialogs::Button answer =
        Dialogs::ask({QStringLiteral("Confirm Deletion"),
                      QStringLiteral("Are you sure you want to delete the '%1' contract type?")
                          .arg(grid.text(row, kTypeDescription)),
                      Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return;
    // Contracts already signed keep their own copy of the terms and are not touched.
    const QString key = grid.text(row, kTypeKey);
    Db::Connection& conn = DBCalls::gConn();
    // The description goes along with the key so that a refusal can name the type as the user saw
    // it in the list.
    const Db::EditedRecord type{QStringLiteral("[contract type]"), QStringLiteral("contracttypek"),
                                key, QStringLiteral("contract type"),
                                grid.text(row, kTypeDescription)};
    try {
        // Both updates share one transaction, committed last, so that a type is not marked as
        // deleted while its payment options stay live.
        Db::Transaction tx(conn);
        Db::goneByName(type, [&] {
            Db::updateRecord(conn,
                             QStringLiteral("update [contract type] set deleted = now() "
                                            "where contracttypek = ?"),
                             {key}, type.what);
        });
        // Options deleted earlier are left out, which keeps their own deletion time.
        conn.execute(QStringLiteral("update [contract type bill options] set deleted = now() "
                                    "where contracttypek = ? and deleted is null"),
                     {key});
        tx.commit();
    } catch (const Db::RecordGoneError&) {
        // Gone already: refused by the name listed, then the list shows what is stored.
        fill_contracttypes();
        emit rowsChanged();
        throw;
    }
    // Reached only after the commit; a failed deletion leaves by exception and keeps the row, or
    // refills the list if the type was gone.
    grid.removeRow(row);
    emit rowsChanged();
}
