/*
 * Copies a recordset's names and values into lists, finds the column a merge field means, and
 * words a single value for the letter. A lookup folds the field's name and the column's name the
 * same way, so underscores and letter case may differ on either side.
 */
#include "platform/merge/MergeRecords.h"

#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/db/ValueText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace Merge {

namespace {

QString mergeFieldKey(QString name)
{
    return name.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed().toCaseFolded();
}

} // namespace

MergeRecords MergeRecords::fromRecordset(Db::Recordset& recordset)
{
    MergeRecords records;
    for (int i = 0; i < recordset.fieldCount(); ++i)
        records.columns.append(recordset.field(i).name);
    // Returns with the column names filled, so field names can still be checked when there are no
    // rows.
    if (recordset.recordCount() == 0)
        return records;
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) {
        QVariantList row;
        row.reserve(records.columns.size());
        for (int i = 0; i < records.columns.size(); ++i)
            row.append(recordset.value(i));
        records.rows.append(row);
    }
    return records;
}

int MergeRecords::columnOf(const QString& fieldName) const
{
    // "Member_Email" and "MEMBER EMAIL" both become "member email"; of two columns that fold
    // alike, the first wins.
    const QString key = mergeFieldKey(fieldName);
    for (int i = 0; i < columns.size(); ++i)
        if (mergeFieldKey(columns[i]) == key)
            return i;
    return -1;
}

QString mergeValueText(const QVariant& value, const QString& datePicture)
{
    const int type = value.metaType().id();
    // A picture counts only for a date that is not Null; on other values it is ignored.
    if (!datePicture.isEmpty() && !value.isNull() &&
        (type == QMetaType::QDate || type == QMetaType::QDateTime))
        return QLocale().toString(value.toDateTime(), datePicture);
    switch (type) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Db::jetFormat(value, QStringLiteral("General Date")).toString();
    default:
        return Db::valueText(value);
    }
}

} // namespace Merge
