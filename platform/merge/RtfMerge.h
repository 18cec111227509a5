// A template merged with rows: one RTF document holding the body once per record (each after the
// first on a new page, by a section break, with the template's headers and footers), and per
// record a document for printing and the letter as e-mail shows it, header and footer around it.
// A NEXT field in the body hands the fields after it the next record, so a sheet of labels
// takes several records.
#pragma once

#include "platform/merge/MergeRecords.h"
#include "platform/merge/RtfTemplate.h"

#include <QTextDocument>
#include <memory>
#include <vector>

namespace Merge {

struct MergeOutput
{
    QByteArray rtf;           // empty when there were no records
    QList<QByteArray> copies; // each copy of the body as an RTF document of its own
    std::vector<std::unique_ptr<QTextDocument>> documents; // one a copy
    QStringList html;                                      // one a copy, header and footer included
    QStringList plain;                                     // the same as plain text

    bool isEmpty() const { return copies.isEmpty(); }
};

// Raises UnknownField, naming the field, when a merge field of the body names no column. No
// records give an empty output: the caller says there was nothing to merge.
MergeOutput mergeTemplate(const RtfTemplate& rtfTemplate, const MergeRecords& records);

} // namespace Merge
