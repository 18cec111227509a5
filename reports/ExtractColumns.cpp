#include "reports/ExtractColumns.h"

#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/DateSerial.h"
#include "platform/db/JetFormat.h"
#include "platform/db/NumberTypes.h"
#include "platform/querypanel/QueryModelFile.h"
#include "reports/QueryModelInstall.h"

#include <cmath>

namespace ExtractColumns {

namespace {

// The members' own key, or a field the model joins to it (a grading's attendee, a contract's
// member).
bool holdsMemberKeys(const QueryPanel::QueryModel& model, const QueryPanel::QueryField& field)
{
    if (field.fieldType != QueryPanel::ftAutoInc || field.isVirtual())
        return false;
    const QString members = QStringLiteral("Members");
    const QString key = QStringLiteral("k");
    if (field.tableAlias == members && field.fieldExpr == key)
        return true;
    for (const QueryPanel::QueryLink& link : model.links) {
        for (qsizetype i = 0; i < link.fields1.size() && i < link.fields2.size(); ++i) {
            if ((link.alias1 == members && link.fields1[i] == key &&
                 link.alias2 == field.tableAlias && link.fields2[i] == field.fieldExpr) ||
                (link.alias2 == members && link.fields2[i] == key &&
                 link.alias1 == field.tableAlias && link.fields1[i] == field.fieldExpr))
                return true;
        }
    }
    return false;
}

} // namespace

QHash<QString, Kind> kinds()
{
    QHash<QString, Kind> out;
    try {
        const QueryPanel::QueryModel model =
            QueryPanel::QueryModelFile::load(QueryModelInstall::modelPath());
        for (const QueryPanel::QueryField& field : model.fields) {
            const Kind kind = field.fieldType == QueryPanel::ftDate       ? Kind::Date
                              : field.fieldType == QueryPanel::ftTime     ? Kind::Time
                              : field.fieldType == QueryPanel::ftDateTime ? Kind::DateTime
                              : field.fieldType == QueryPanel::ftCurrency ? Kind::Money
                              : holdsMemberKeys(model, field)             ? Kind::Member
                                                                          : Kind::Other;
            if (kind == Kind::Other)
                continue;
            // A column named "k" or "memberk" is a member's only where the model says so.
            if (kind != Kind::Member)
                out.insert(field.fieldExpr.toLower(), kind);
            out.insert(field.displayName.toLower(), kind);
        }
    } catch (const talvora::Error& e) {
        qCInfo(lcReports).noquote() << "Dates and amounts are shown as numbers:" << e.message();
    }
    return out;
}

Kind kindOf(const QHash<QString, Kind>& kinds, const QString& column)
{
    return kinds.value(column.toLower(), Kind::Other);
}

QString shown(const QVariant& value, Kind kind)
{
    if (value.isNull())
        return {};
    if (kind == Kind::Other || kind == Kind::Member || !Db::isNumberType(value.metaType().id()))
        return value.toString();
    if (kind == Kind::Money)
        return Db::jetFormat(value, QStringLiteral("Currency")).toString();
    const double serial = value.toDouble();
    if (!Db::tryDateFromSerial(serial))
        return value.toString(); // a number too far from any date shows as it is
    const bool timeOfDay = serial != std::floor(serial);
    if (kind == Kind::Time)
        return Db::jetFormat(value, QStringLiteral("Long Time")).toString();
    return Db::jetFormat(value,
                         timeOfDay ? QStringLiteral("General Date") : QStringLiteral("Short Date"))
        .toString();
}

} // namespace ExtractColumns
