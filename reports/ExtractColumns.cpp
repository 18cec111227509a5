/*
 * Reads the query model and turns its fields into a lookup from lower-case names to the kind of
 * value a result column holds. kinds() builds that lookup in one pass, walking the model's joins
 * to find the fields that carry member or art keys; kindOf() asks it about one column, and shown()
 * then formats a single value by the kind found. Nothing is kept between calls, so a caller holds
 * on to the hash for as long as it needs it.
 */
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

// The key of the table itself, or a field the model joins to it, directly or through other
// joins (a grading's attendee holds a member's key; a member's current grade, an art's).
bool holdsKeysOf(const QueryPanel::QueryModel& model, const QueryPanel::QueryField& field,
                 const QString& table)
{
    if (field.isVirtual())
        return false;
    using Column = std::pair<QString, QString>; // table alias, field
    // The list is both queue and visited set: it grows while the index walks it, and each entry is
    // copied out because appending may move the elements. If a link says Attendees.member =
    // Members.k, the walk goes from Members.k to Attendees.member and on to whatever is joined to
    // that.
    QList<Column> reached = {{table, QStringLiteral("k")}};
    for (qsizetype next = 0; next < reached.size(); ++next) {
        const Column at = reached[next];
        if (at == Column{field.tableAlias, field.fieldExpr})
            return true;
        for (const QueryPanel::QueryLink& link : model.links) {
            for (qsizetype i = 0; i < link.fields1.size() && i < link.fields2.size(); ++i) {
                const Column one{link.alias1, link.fields1[i]};
                const Column two{link.alias2, link.fields2[i]};
                // Links are followed both ways; a pair that does not touch the current column
                // gives an empty Column. Skipping columns already reached ends the walk when joins
                // form a circle.
                const Column other = one == at ? two : two == at ? one : Column{};
                if (!other.first.isEmpty() && !reached.contains(other))
                    reached << other;
            }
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
            // The tests run in order, so a typed date or amount is settled before any join is
            // walked. A member's key must also be an autoincrement field; an art's key needs only
            // the joins.
            const Kind kind = field.fieldType == QueryPanel::ftDate       ? Kind::Date
                              : field.fieldType == QueryPanel::ftTime     ? Kind::Time
                              : field.fieldType == QueryPanel::ftDateTime ? Kind::DateTime
                              : field.fieldType == QueryPanel::ftCurrency ? Kind::Money
                              : field.fieldType == QueryPanel::ftAutoInc &&
                                      holdsKeysOf(model, field, QStringLiteral("Members"))
                                  ? Kind::Member
                              : holdsKeysOf(model, field, QStringLiteral("Art")) ? Kind::Art
                                                                                 : Kind::Other;
            if (kind == Kind::Other)
                continue;
            // A column named "k" or "memberk" holds keys of a member or an art only where the
            // model says so.
            if (kind != Kind::Member && kind != Kind::Art)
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
    if (kind == Kind::Other || kind == Kind::Member || kind == Kind::Art ||
        !Db::isNumberType(value.metaType().id()))
        return value.toString();
    if (kind == Kind::Money)
        return Db::jetFormat(value, QStringLiteral("Currency")).toString();
    const double serial = value.toDouble();
    if (!Db::tryDateFromSerial(serial))
        return value.toString(); // a number too far from any date shows as it is
    // 45000 has no fraction and shows as Short Date; 45000.5 has one and shows as General Date, in
    // a Date column as well as in a DateTime one.
    const bool timeOfDay = serial != std::floor(serial);
    if (kind == Kind::Time)
        return Db::jetFormat(value, QStringLiteral("Long Time")).toString();
    return Db::jetFormat(value,
                         timeOfDay ? QStringLiteral("General Date") : QStringLiteral("Short Date"))
        .toString();
}

} // namespace ExtractColumns
