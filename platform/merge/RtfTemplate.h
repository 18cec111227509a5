// A merge template read from an RTF file: its tree, where the document's tables end and the body
// that is repeated for each record starts, and the fields it holds.
#pragma once

#include "platform/merge/RtfTree.h"

#include <QStringList>
#include <memory>

namespace Merge {

// A {\field ...} group whose instruction the merge acts on.
struct RtfField
{
    enum Kind
    {
        Other,      // any other field, left as it is
        MergeField, // MERGEFIELD Name: replaced by the record's value
        Next        // NEXT: the fields after it take the next record
    };
    Kind kind = Other;
    QString name;   // MergeField: the column it names
    QString format; // MergeField: the date picture of its \@ switch ("d MMMM yyyy"), or empty
};

class RtfTemplate
{
public:
    // A file in the binary ".doc" format, or anything else that is not RTF, is refused with
    // a message that says how to mend it.
    static RtfTemplate readFile(const QString& path);
    // `origin` names the template in messages.
    static RtfTemplate fromBytes(const QByteArray& bytes, const QString& origin);

    const RtfTree& tree() const { return *m_tree; }
    const QString& origin() const { return m_origin; }
    // The document's own children from this one on are the body; those before (font, colour
    // and style tables, information) are written once.
    int bodyStart() const { return m_bodyStart; }
    // The names of the body's merge fields, in the order they stand, repeats included.
    QStringList fieldNames() const;

    RtfField field(const RtfNode& group) const;

private:
    RtfTemplate() = default;
    void collectFieldNames(const RtfNode& group, std::size_t from, QStringList& names) const;

    std::shared_ptr<const RtfTree> m_tree;
    QString m_origin;
    int m_bodyStart = 0;
};

} // namespace Merge
