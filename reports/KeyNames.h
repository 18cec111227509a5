// A key read as the name of its record, for a report column that holds members' or arts' keys:
// the key stays what extracts are linked and queried by, and what is shown or printed is the name.
#pragma once

#include "reports/ExtractColumns.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace Report {
class Extensions;
}

class KeyNames
{
public:
    // The name of the member ("Given Names Surname") or art whose key a column of that kind
    // holds, read once; a key of no record shows as itself, Null as Null, and a column of
    // another kind as it stands.
    QVariant nameOf(ExtractColumns::Kind kind, const QVariant& key);

    // The formula functions "MemberName(key)" and "ArtName(key)" of a report, which read names
    // as nameOf does.
    static void install(Report::Extensions& extensions);

private:
    QHash<ExtractColumns::Kind, QHash<QString, QString>> m_names;
};
