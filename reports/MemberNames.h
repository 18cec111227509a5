// A member's key read as the member's name, for a report column that holds members' keys: the
// key stays what extracts are linked and queried by, and what is shown or printed is the name.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace Report {
class Extensions;
}

class MemberNames
{
public:
    // "Given Names Surname" of the member, read once; a key of no member shows as itself and
    // Null as Null.
    QVariant nameOf(const QVariant& key);

    // The formula function "MemberName(key)" of a report, which reads names as nameOf does.
    static void install(Report::Extensions& extensions);

private:
    QHash<QString, QString> m_names;
};
