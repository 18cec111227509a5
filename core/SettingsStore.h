// The settings file behind the registry functions (Registry, cRegistry): Talvora.conf in a home
// folder named by TALVORA_HOME, else the user's own (~/.config/Corvessa/Talvora.conf). A root
// and its key path become groups ("HKEY_LOCAL_MACHINE/Software/Corvessa/Talvora"), a value name
// a key in the group, and values keep their type.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace SettingsStore {

// A fresh handle on the store (QSettings objects share one cache inside the process), for
// reading: changes go through write().
std::unique_ptr<QSettings> open();
// The settings file.
QString filePath();

// Makes the changes `change` makes to the stored settings, and writes the settings whole: a new
// file is written beside the old one, read back and only then put in its place, so that a
// full disk or a failing write leaves the old file as it was. (QSettings replaces the file even
// when its own write failed.) False when nothing was stored; the first such failure of the
// session is told to the user, every one is logged.
bool write(const std::function<void(QSettings&)>& change);

// Whether a root handle names a root key (0x80000000 to 0x80000006).
bool isRoot(quint32 root);
// The group of a key: the root's name, then the path with "\" as "/" (empty parts dropped).
QString groupOf(quint32 root, const QString& keyPath);

// Value names as keys of the group: the default value ("") is "@", a name that starts with
// "@" gets one more, and "/", "\" and "%" are written as %2F, %5C and %25.
QString keyOfValue(const QString& valueName);
// The value name of a key of the group; no value for the marker of an empty key.
std::optional<QString> valueOfKey(const QString& key);
// Written by CreateKey, so that a key without values still exists.
QString keyMarker();

struct Value
{
    int type = 1;  // registry data type: 1 string, 2 expandable, 3 binary, 4 number, 5, 7
    QVariant data; // QString for 1, 2 and 7; QByteArray for 3 and other types; int for 4, 5
};
QVariant encode(const Value& value);
// No value when nothing is stored.
std::optional<Value> decode(const QVariant& stored);

} // namespace SettingsStore
