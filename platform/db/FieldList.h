// The fields of a recordset and the lookup of a field by name: case-insensitive, "q.name" for
// the column of qualifier q, and duplicates from different sources treated as ambiguous.
#pragma once

#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <utility>

namespace Db {

class FieldList
{
public:
    void append(const FieldInfo& field)
    {
        m_fields.append(field);
        m_found.clear();
    }
    void clear()
    {
        m_fields.clear();
        m_found.clear();
    }
    int size() const { return int(m_fields.size()); }
    const FieldInfo& at(int ordinal) const; // raises when out of range

    // -1 when no field has the name, or when it is ambiguous.
    int indexOf(const QString& name) const;
    // As indexOf, but raises DbError 3265 instead of -1.
    int require(const QString& name) const;
    void requireOrdinal(int ordinal) const;

private:
    int lookUp(const QString& name) const;

    QList<FieldInfo> m_fields;
    // Names already looked up, exactly as given: a fill reads the same few names on every row,
    // and comparing them exactly is cheaper than hashing them.
    mutable QList<std::pair<QString, int>> m_found;
};

// Raised for a field name or ordinal that does not exist (or is ambiguous).
[[noreturn]] void raiseItemNotFound(const QString& name);

} // namespace Db
