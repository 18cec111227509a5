/*
 * Looks up names for member and art keys and offers the lookup to report formulas. nameOf()
 * answers from a cache per kind and goes to the database through storedName() only for a key not
 * seen before; install() wraps it in formula functions that share one cache, which lives as long
 * as they do. A name changed in the database meanwhile keeps showing as first read.
 */
#include "reports/KeyNames.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Extensions.h"
#include "platform/report/ReportError.h"

#include <memory>

namespace {

QString storedName(ExtractColumns::Kind kind, const QString& key)
{
    const bool member = kind == ExtractColumns::Kind::Member;
    auto row = DBCalls::gConn().openRecordset(
        member ? QStringLiteral("select [Given Names], Surname from members where k=?")
               : QStringLiteral("select name from art where k=?"),
        {key});
    if (row->eof())
        return {};
    if (!member)
        return row->textOr(QStringLiteral("name"), {}).trimmed();
    // Trimming drops the blank left by a missing part: "Ann" without a surname gives "Ann".
    return (row->textOr(QStringLiteral("Given Names"), {}) + u' ' +
            row->textOr(QStringLiteral("Surname"), {}))
        .trimmed();
}

} // namespace

QVariant KeyNames::nameOf(ExtractColumns::Kind kind, const QVariant& key)
{
    if (key.isNull() || !key.isValid())
        return QVariant();
    if (kind != ExtractColumns::Kind::Member && kind != ExtractColumns::Kind::Art)
        return key;
    QHash<QString, QString>& names = m_names[kind];
    const QString k = key.toString();
    if (const auto known = names.constFind(k); known != names.cend())
        return *known;
    QString name = storedName(kind, k);
    // The key is cached as its own name, so a missing record or a blank name costs one query, not
    // one per row.
    if (name.isEmpty())
        name = k;
    names.insert(k, name);
    return name;
}

void KeyNames::install(Report::Extensions& extensions)
{
    // One cache for the report: its pages read the same records again and again.
    auto names = std::make_shared<KeyNames>();
    for (const auto& [function, kind] :
         {std::pair{QStringLiteral("MemberName"), ExtractColumns::Kind::Member},
          std::pair{QStringLiteral("ArtName"), ExtractColumns::Kind::Art}}) {
        // The init-captures copy the structured bindings, which a C++17 lambda cannot capture by
        // name.
        extensions.addFunction(
            function, [names, function = function, kind = kind](const QVariantList& arguments) {
                if (arguments.size() != 1)
                    throw talvora::Error(QStringLiteral("%1 takes one value: a key.").arg(function),
                                         Report::ExpressionFault);
                return names->nameOf(kind, arguments.first());
            });
    }
}
