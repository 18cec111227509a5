// The rows a merge fills its fields from: column names and, per record, one value a column.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace Db {
class Recordset;
}

namespace Merge {

struct MergeRecords
{
    QStringList columns;
    QList<QVariantList> rows;

    // Every visible row of the recordset from its first; the recordset is left at EOF.
    static MergeRecords fromRecordset(Db::Recordset& recordset);

    // The column a merge field names: letter case aside, an underscore of the field standing
    // for a blank of the column ("Member_Email" is the column "Member Email"). -1 when none.
    int columnOf(const QString& fieldName) const;
};

// The text a merged value shows: Null as nothing, numbers without trailing zeros, dates as the
// desk's short date, or by the date picture a field names ("d MMMM yyyy").
QString mergeValueText(const QVariant& value, const QString& datePicture = QString());

} // namespace Merge
