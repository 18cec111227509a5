/*
 * Translates between registry-style roots, key paths, value names and typed values and the groups,
 * keys and variants of a QSettings store. groupOf() gives the group; keyOfValue() and valueOfKey()
 * are each other's inverse for names, as encode() and decode() are for values. Changing one of a
 * pair alone makes settings already stored unreadable.
 */
#include "core/SettingsStore.h"

#include "core/HomeFolder.h"

#include <QStringList>
#include <QVariantMap>

namespace SettingsStore {
namespace {
const QString kTypeField = QStringLiteral("type");
const QString kDataField = QStringLiteral("data");
const QString kFileName = QStringLiteral("Talvora.conf");
} // namespace

std::unique_ptr<QSettings> open()
{
    // A second home folder must not open the database its neighbour's settings point at.
    auto settings =
        HomeFolder::isNamed()
            ? std::make_unique<QSettings>(HomeFolder::filePath(kFileName), QSettings::IniFormat)
            : std::make_unique<QSettings>(QStringLiteral("Corvessa"), QStringLiteral("Talvora"));
    // A value of the program's own key never falls back to a system-wide one.
    settings->setFallbacksEnabled(false);
    return settings;
}

// Also guards the array index in groupOf(), whose seven names match this range.
bool isRoot(quint32 root)
{
    return root >= 0x80000000u && root <= 0x80000006u;
}

QString groupOf(quint32 root, const QString& keyPath)
{
    // The order follows the root numbers: 0x80000002 gives index 2, HKEY_LOCAL_MACHINE.
    static const char* const names[] = {
        "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    // Any other root is written as a signed number, so 0xFFFFFFFF becomes "-1".
    QStringList parts{isRoot(root) ? QString::fromLatin1(names[root - 0x80000000u])
                                   : QString::number(qint32(root))};
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Doubled, leading and trailing separators vanish: "\Software\\App\" under HKEY_CURRENT_USER
    // gives "HKEY_CURRENT_USER/Software/App".
    parts += path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

QString keyOfValue(const QString& valueName)
{
    if (valueName.isEmpty())
        return QStringLiteral("@");
    QString key = valueName;
    // The percent sign goes first, or those of the escapes added below would be escaped again.
    // "a/b%" becomes "a%2Fb%25".
    key.replace(QLatin1Char('%'), QLatin1String("%25"));
    key.replace(QLatin1Char('/'), QLatin1String("%2F"));
    key.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    // Doubling a leading "@" keeps real names apart from the reserved keys: a value named "@" is
    // stored as "@@" and one named "@key" as "@@key".
    if (key.startsWith(QLatin1Char('@')))
        key.prepend(QLatin1Char('@'));
    return key;
}

QString keyMarker()
{
    return QStringLiteral("@key");
}

std::optional<QString> valueOfKey(const QString& key)
{
    // The marker stands for no value, which differs from the empty name returned for "@".
    if (key == keyMarker())
        return std::nullopt;
    if (key == QLatin1String("@"))
        return QString();
    QString name = key.startsWith(QLatin1String("@@")) ? key.mid(1) : key;
    name.replace(QLatin1String("%5C"), QLatin1String("\\"), Qt::CaseInsensitive);
    name.replace(QLatin1String("%2F"), QLatin1String("/"), Qt::CaseInsensitive);
    // Undone last, the reverse of keyOfValue(): "%255C" must come back as the text "%5C", not as a
    // backslash.
    name.replace(QLatin1String("%25"), QLatin1String("%"));
    return name;
}

QVariant encode(const Value& value)
{
    // Plain strings and byte arrays stay readable as themselves in the settings file; every
    // other type carries its number along.
    if (value.type == 1)
        return value.data.toString();
    if (value.type == 3)
        return value.data.toByteArray();
    return QVariantMap{{kTypeField, value.type}, {kDataField, value.data}};
}

std::optional<Value> decode(const QVariant& stored)
{
    // QSettings answers an invalid variant for a key it does not hold, so nothing stored stays
    // distinct from an empty string.
    if (!stored.isValid())
        return std::nullopt;
    switch (stored.metaType().id()) {
    case QMetaType::QString:
        return Value{1, stored.toString()};
    case QMetaType::QByteArray:
        return Value{3, stored.toByteArray()};
    case QMetaType::QStringList:
        // A hand-edited value with commas comes back as a list.
        return Value{1, stored.toStringList().join(QLatin1Char(','))};
    case QMetaType::QVariantMap: {
        const QVariantMap map = stored.toMap();
        // A map without the type field was not written by encode() and falls through to the plain
        // string below.
        if (map.contains(kTypeField))
            return Value{map.value(kTypeField).toInt(), map.value(kDataField)};
        break;
    }
    default:
        break;
    }
    // Whatever else is stored is read as type 1 text, a number 5 as "5".
    return Value{1, stored.toString()};
}

} // namespace SettingsStore
