// The single-byte Western code page (Windows-1252) that the scan servers speak and the query
// model is written in. Bytes the code page leaves undefined decode to the control character of
// the same number and encode back to that byte, so that any file read and written again keeps
// its bytes; a character outside the code page encodes as '?'.
#pragma once

#include <QByteArray>
#include <QString>

namespace Cp1252 {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

} // namespace Cp1252
