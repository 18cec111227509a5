/*
 * Fills a combo box with the contract types not marked as deleted, read afresh from the database
 * on each call.
 */
#include "billing/ui/ContractTypeCombo.h"

#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QComboBox>

namespace ContractTypeCombo {

void fill(QComboBox* combo)
{
    // Clearing can change the current index, so slots connected to it may run before the new items
    // are in.
    combo->clear();
    const auto rows = DBCalls::gConn().openRecordset(QStringLiteral(
        "Select contracttypek, description from [contract type] where deleted is null order by "
        "description"));
    for (; !rows->eof(); rows->moveNext())
        ComboItems::addItem(combo, rows->textOr(QStringLiteral("description"), {}),
                            rows->text(QStringLiteral("contracttypek")));
}

} // namespace ContractTypeCombo
