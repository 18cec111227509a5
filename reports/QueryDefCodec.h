// The stored form of an extract's query-panel text (`reporttables`.`querydef`): the byte-order
// mark FF FE followed by the text in UTF-16 little-endian.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace reporting {

// The text of a stored value: the mark is skipped when present; Null reads as empty text.
QString binarytotext(const QVariant& field);
// The bytes to store for a text, mark first.
QByteArray texttobinary(const QString& text);

} // namespace reporting
