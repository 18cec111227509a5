// The text digest the program stores in place of passwords and typed member codes: SHA-256 of
// the low byte of each UTF-16 unit, as 64 lower-case hexadecimal digits.
#pragma once

#include <QString>

namespace Sha256 {

// Stored digests depend on this exact byte formation, so it never changes: one byte per UTF-16
// unit (U+20AC and U+00AC give the same byte), no code page, no UTF-8.
QString digest(const QString& text);

// True when the digest of `text` is `storedDigest`. A stored digest may be in upper case, so
// the comparison ignores letter case.
bool matches(const QString& text, const QString& storedDigest);

} // namespace Sha256
