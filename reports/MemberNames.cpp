/*
 * Turns a member's key into a name with one query per distinct key, and offers that lookup to
 * report formulas as a function holding its own cache.
 */
#include "reports/MemberNames.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/report/Extensions.h"
#include "platform/report/ReportError.h"

#include <memory>

QVariant MemberNames::nameOf(const QVariant& key)
{
    if (key.isNull() || !key.isValid())
        return QVariant();
    const QString k = key.toString();
    if (const auto known = m_names.constFind(k); known != m_names.cend())
        return *known;
    auto row = DBCalls::gConn().openRecordset(
        QStringLiteral("select [Given Names], Surname from members where k=?"), {k});
    // The key is the fallback for no row and for blank names: "Ann" and "Lee" give "Ann Lee", an
    // empty given name gives "Lee".
    QString name = k;
    if (!row->eof()) {
        const QString joined = (row->textOr(QStringLiteral("Given Names"), {}) + u' ' +
                                row->textOr(QStringLiteral("Surname"), {}))
                                   .trimmed();
        if (!joined.isEmpty())
            name = joined;
    }
    // Misses are cached too, so an unknown key is queried once.
    m_names.insert(k, name);
    return name;
}

void MemberNames::install(Report::Extensions& extensions)
{
    // One cache for the report: its pages read the same members again and again.
    auto names = std::make_shared<MemberNames>();
    // The function's copy of the pointer keeps the cache alive after install returns.
    extensions.addFunction(QStringLiteral("MemberName"), [names](const QVariantList& arguments) {
        if (arguments.size() != 1)
            throw talvora::Error(QStringLiteral("MemberName takes one value: a member's key."),
                                 Report::ExpressionFault);
        return names->nameOf(arguments.first());
    });
}
