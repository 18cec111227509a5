// Reading a stored row into a record field by field.
#include "billing/LoadedColumn.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Recordset.h"

#include <QLoggingCategory>

namespace LoadedColumn {

void apply(const Db::Recordset& row, const QString& column, const std::function<void()>& assign)
{
    try {
        if (!row.isNull(column))
            assign();
    } catch (const talvora::Error& error) {
        // One unreadable column must not keep the rest of the record from loading.
        qCWarning(lcBilling) << "column" << column << "left as it was:" << error.message();
    }
}

} // namespace LoadedColumn
