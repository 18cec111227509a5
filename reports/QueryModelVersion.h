// The version of the query model file, kept in the one-line file "major.minor/build" beside the
// model: what a report package carries with the model and what its import compares.
#pragma once

#include <QString>

namespace DataExchange {

// The version text of the reports folder's model and its numbers: "" and 0.0/0 when the
// version file is missing or unreadable. minor and build keep the caller's values when the text
// is not of the form "major.minor/build".
void structversion(QString& versionText, qint32& major, qint32& minor, qint32& build);

// major is 0 unless the text splits at "." into exactly two parts and the second at "/" into
// exactly two; then each number is the leading number of its part (blanks before it skipped,
// no digits reading 0). Otherwise minor and build keep their values.
void parseversion(const QString& text, qint32& major, qint32& minor, qint32& build);

} // namespace DataExchange
