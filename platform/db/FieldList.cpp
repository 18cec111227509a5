#include "platform/db/FieldList.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlNames.h"

namespace Db {

namespace {
// Enough for every name a fill reads; a caller of many other names looks them up afresh.
constexpr qsizetype kRemembered = 64;
} // namespace

void raiseItemNotFound(const QString& name)
{
    // The name goes with the error for the log; the text stays the same for every name.
    throw DbError(QStringLiteral("The rows read have no single field of the name or number asked "
                                 "for."),
                  3265, name);
}

const FieldInfo& FieldList::at(int ordinal) const
{
    requireOrdinal(ordinal);
    return m_fields.at(ordinal);
}

void FieldList::requireOrdinal(int ordinal) const
{
    if (ordinal < 0 || ordinal >= m_fields.size())
        raiseItemNotFound(QString::number(ordinal));
}

int FieldList::indexOf(const QString& name) const
{
    for (const auto& [found, i] : m_found) {
        if (found == name)
            return i;
    }
    const int i = lookUp(name);
    if (m_found.size() < kRemembered)
        m_found.append({name, i});
    return i;
}

int FieldList::lookUp(const QString& name) const
{
    // "q.rest": the column "rest" of qualifier q, which serves "sg.k" as well as
    // "ordersowingmoney.Order Items.k" (a view column whose own name holds a dot).
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString qualifier = name.left(dot);
        const QString rest = name.mid(dot + 1);
        for (int i = 0; i < m_fields.size(); ++i) {
            if (sameName(m_fields[i].name, rest) && sameName(m_fields[i].qualifier, qualifier))
                return i;
        }
    }
    int found = -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!sameName(m_fields[i].name, name))
            continue;
        if (found < 0)
            found = i;
        else if (!sameName(m_fields[i].qualifier, m_fields[found].qualifier))
            return -1; // the same name from two sources: ambiguous
    }
    return found;
}

int FieldList::require(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        raiseItemNotFound(name);
    return i;
}

} // namespace Db
