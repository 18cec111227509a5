// Registry: the simple reader and writer of one text value of the settings store by root, key path
// and value name, as the database location is kept ("Software\Corvessa\Talvora", "DB Location").
#pragma once

#include <QString>

namespace Registry {

// Root keys by their handle values.
inline constexpr quint32 HKeyClassesRoot = 0x80000000u;
inline constexpr quint32 HKeyCurrentUser = 0x80000001u;
inline constexpr quint32 HKeyLocalMachine = 0x80000002u;

// The text of a string value; the default for a missing key or value, a value of another type
// or an unreadable store. A stored empty text gives the empty text.
QString getregstring(quint32 root, const QString& keyPath, const QString& valueName,
                     const QString& defaultText);

// Writes a string value, creating the key; a failure is logged, not raised.
void saveregstring(quint32 root, const QString& keyPath, const QString& valueName,
                   const QString& text);

} // namespace Registry
