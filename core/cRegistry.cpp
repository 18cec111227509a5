/*
 * Gives registry-style keys and values on top of QSettings. The class, section, value name and
 * value type held in the members choose the target; SettingsStore turns them into a group and a
 * key, reads open the settings, and changes go through committed, whose false result becomes a
 * raised RunTimeError. Reading a value and writing associations alter those members, so a later
 * call works with what the earlier one left. QSettings knows no empty groups, so a marker entry
 * stands in where a key has no values.
 */
#include "core/cRegistry.h"

#include "core/Registry.h"
#include "core/RunTimeError.h"
#include "core/SettingsStore.h"
#include "platform/base/LogCategories.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <functional>

namespace {

// Names the origin of an error after the running program: "shop.exe" gives "shop.cRegistry". The
// fixed name is used when the application path yields no base name.
QString source()
{
    QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (exe.isEmpty())
        exe = QStringLiteral("Talvora");
    return exe + QStringLiteral(".cRegistry");
}

// A group counts as a key when it directly holds an entry or a subgroup. beginGroup is undone
// before returning, so paths the caller uses on the same object afterwards keep their meaning.
bool hasKey(QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

// A path without a slash is a root with no section under it. The methods below take a root to
// exist without looking in the settings, and DeleteKey refuses to remove one.
bool isRootGroup(const QString& group)
{
    return !group.contains(QLatin1Char('/'));
}

// %name% references replaced by the environment's values; unknown names stay as written.
QString expandEnvironment(const QString& text)
{
    // At least one character must stand between the percent signs, so "%%" is left as written.
    static const QRegularExpression reference(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        const QByteArray name = match.captured(1).toLocal8Bit();
        // The test is for being set, not for having text. The value put in is not searched for
        // further references.
        result += qEnvironmentVariableIsSet(name.constData())
                      ? qEnvironmentVariable(name.constData())
                      : match.captured(0);
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

// A text is stored as expandable when a "%" is followed by another at least two places later.
bool holdsReference(const QString& text)
{
    // "%A%" has its signs at 0 and 2 and qualifies; "%%" has them at 0 and 1 and does not, nor
    // does "50%" with a single sign.
    const qsizetype first = text.indexOf(QLatin1Char('%'));
    return first >= 0 && text.indexOf(QLatin1Char('%'), first + 2) >= 0;
}

// The changes in this class all pass through here. A false result means the change was not stored,
// and each caller turns it into an error of its own.
bool committed(const std::function<void(QSettings&)>& change)
{
    return SettingsStore::write(change);
}

} // namespace

// The root as a signed 32-bit number for the error texts, so a value with the top bit set shows as
// negative: 0x80000000 is -2147483648.
QString cRegistry::rootText() const
{
    return QString::number(qint32(m_classKey));
}

// Reading, writing and deleting a value all take their path from here, so they meet at the same
// entry.
QString cRegistry::valuePath() const
{
    return SettingsStore::groupOf(m_classKey, m_sectionKey) + QLatin1Char('/') +
           SettingsStore::keyOfValue(m_valueKey);
}

// Never returns. The callers rely on this: what follows a raise runs only when the check before it
// held.
void cRegistry::raise(int number, const QString& description) const
{
    throw RunTimeError(number, description, source());
}

// An unknown root is answered with false here, where the methods that change keys raise an error.
bool cRegistry::KeyExists() const
{
    if (!SettingsStore::isRoot(m_classKey))
        return false;
    const QString group = SettingsStore::groupOf(m_classKey, m_sectionKey);
    if (isRootGroup(group))
        return true;
    const auto settings = SettingsStore::open();
    return hasKey(*settings, group);
}

// Succeeds without writing when the key is there already. Otherwise the marker is the entry that
// brings the group into being, since hasKey would not see an empty one.
bool cRegistry::CreateKey()
{
    const QString failure = QStringLiteral("Failed to create registry Key: '") + m_sectionKey;
    if (!SettingsStore::isRoot(m_classKey))
        raise(ErrKeyOperation, failure);
    const QString group = SettingsStore::groupOf(m_classKey, m_sectionKey);
    const auto settings = SettingsStore::open();
    if (isRootGroup(group) || hasKey(*settings, group))
        return true;
    if (!committed([&](QSettings& changed) {
            changed.setValue(group + QLatin1Char('/') + SettingsStore::keyMarker(), true);
        }))
        raise(ErrKeyOperation, failure);
    return true;
}

bool cRegistry::DeleteKey()
{
    const QString failure = QStringLiteral("Failed to delete registry Key: '") + rootText() +
                            QStringLiteral("',Section: '") + m_sectionKey;
    if (!SettingsStore::isRoot(m_classKey))
        raise(ErrKeyOperation, failure);
    const QString group = SettingsStore::groupOf(m_classKey, m_sectionKey);
    const auto settings = SettingsStore::open();
    // A missing key is an error here, unlike in CreateKey, and so is a bare root.
    if (isRootGroup(group) || !hasKey(*settings, group))
        raise(ErrKeyOperation, failure);
    // Looked up before the removal because QSettings::remove on a group takes everything beneath
    // it too.
    settings->beginGroup(group);
    const bool hasSubkeys = !settings->childGroups().isEmpty();
    settings->endGroup();
    // A key that still has subkeys is not deleted.
    if (hasSubkeys)
        raise(ErrKeyOperation, failure);
    if (!committed([&](QSettings& changed) { changed.remove(group); }))
        raise(ErrKeyOperation, failure);
    return true;
}

bool cRegistry::DeleteValue()
{
    const QString section = rootText() + QStringLiteral("',Section: '") + m_sectionKey;
    const QString group = SettingsStore::groupOf(m_classKey, m_sectionKey);
    const auto settings = SettingsStore::open();
    // A root needs no entry of its own to be opened, so only a section is looked up. The error for
    // a key that cannot be opened differs from the later one for a missing value, which also names
    // the value.
    if (!SettingsStore::isRoot(m_classKey) || (!isRootGroup(group) && !hasKey(*settings, group))) {
        raise(ErrKeyOperation, QStringLiteral("Failed to open key '") + section +
                                   QStringLiteral("' for delete access"));
    }
    const QString failure = QStringLiteral("Failed to delete registry Key: '") + section +
                            QStringLiteral("',Key: '") + m_valueKey;
    const QString key = valuePath();
    if (!settings->contains(key))
        raise(ErrKeyOperation, failure);
    if (!committed([&](QSettings& changed) {
            // Removal and marker form one change. hasKey looks at the same object after the
            // removal: if the key held one value, the group is now empty and the marker goes in;
            // if it held two, nothing more is written.
            changed.remove(key);
            // The key itself stays when its last value goes.
            if (!isRootGroup(group) && !hasKey(changed, group))
                changed.setValue(group + QLatin1Char('/') + SettingsStore::keyMarker(), true);
        }))
        raise(ErrKeyOperation, failure);
    return true;
}

// Does not raise for a value it cannot get: an unknown root, unreadable settings or an entry that
// does not decode all give m_default and leave m_valueType as it was. A successful read sets
// m_valueType to the stored type, which then decides how a following setValue treats its argument.
QVariant cRegistry::value()
{
    if (!SettingsStore::isRoot(m_classKey))
        return m_default;
    const auto settings = SettingsStore::open();
    if (settings->status() != QSettings::NoError)
        return m_default;
    const auto stored = SettingsStore::decode(settings->value(valuePath()));
    if (!stored)
        return m_default;
    m_valueType = stored->type;
    switch (stored->type) {
    case String:
    case MultiString:
        return stored->data.toString();
    case ExpandString:
        return expandEnvironment(stored->data.toString());
    case DWord:
        // Narrowed to signed 32 bits, so a stored 4294967295 is returned as -1.
        return qint32(stored->data.toLongLong());
    case DWordBigEndian:
        // The four bytes are reversed before the signed cast: a stored 0x01000000 is returned as
        // 1.
        return qint32(qbswap(quint32(stored->data.toLongLong())));
    default:
        return stored->data.toByteArray();
    }
}

// m_valueType selects the branch, and toWrite stays empty unless that branch accepts the value.
// The failure text is made up front because both the root check and the final write error use it.
void cRegistry::setValue(const QVariant& vValue)
{
    const QString failure =
        QStringLiteral("Failed to set registry value Key: '") + rootText() +
        QStringLiteral("',Section: '") + m_sectionKey + QStringLiteral("',Key: '") + m_valueKey +
        QStringLiteral("' to value: '") + vValue.toString() + QStringLiteral("'");
    if (!SettingsStore::isRoot(m_classKey))
        raise(ErrKeyOperation, failure);

    std::optional<SettingsStore::Value> toWrite;
    bool failed = false;
    switch (m_valueType) {
    case String:
    case ExpandString: {
        // The text decides between the two types, not m_valueType: "%TEMP%\x" is stored as
        // ExpandString even under String, and value() will expand it, while "C:\Data" is stored as
        // String even under ExpandString.
        const QString text = vValue.toString();
        toWrite = SettingsStore::Value{holdsReference(text) ? ExpandString : String, text};
        break;
    }
    case Binary:
        if (vValue.metaType().id() != QMetaType::QByteArray)
            raise(ErrKeyOperation, QStringLiteral("A binary setting takes bytes, and %1 was given "
                                                  "something else.")
                                       .arg(m_valueKey));
        toWrite = SettingsStore::Value{Binary, vValue.toByteArray()};
        break;
    case DWord:
    case DWordBigEndian:
        // Only whole numbers of 16 or 32 bits are written; anything else is passed over.
        if (vValue.metaType().id() == QMetaType::Int || vValue.metaType().id() == QMetaType::Short)
            toWrite = SettingsStore::Value{DWord, vValue.toInt()};
        break;
    default:
        // Types without a branch above, MultiString among them, can be read by value() but end in
        // ErrValueWrite here.
        failed = true;
        break;
    }

    // A number that was passed over leaves toWrite empty and failed false, so the call ends with
    // nothing stored and no error.
    if (toWrite) {
        failed = !committed([&](QSettings& changed) {
            changed.setValue(valuePath(), SettingsStore::encode(*toWrite));
        });
    }
    if (failed)
        raise(ErrValueWrite, failure);
}

bool cRegistry::EnumerateValues(QStringList& sKeyNames, int& iKeyCount)
{
    iKeyCount = 0;
    sKeyNames.clear();
    // An unknown root gives an empty list and still returns true.
    if (!SettingsStore::isRoot(m_classKey))
        return true;
    const auto settings = SettingsStore::open();
    settings->beginGroup(SettingsStore::groupOf(m_classKey, m_sectionKey));
    const QStringList keys = settings->childKeys();
    for (const QString& key : keys) {
        // Entries for which valueOfKey gives no name are left out, so the count is that of the
        // names returned, not of the entries in the group.
        if (const auto name = SettingsStore::valueOfKey(key)) {
            sKeyNames.append(*name);
            ++iKeyCount;
        }
    }
    return true;
}

bool cRegistry::EnumerateSections(QStringList& sSect, int& iSectCount)
{
    // Cleared before anything can raise, so a caller that catches the error finds an empty list
    // and a count of 0.
    iSectCount = 0;
    sSect.clear();
    if (!SettingsStore::isRoot(m_classKey))
        return true;
    const auto settings = SettingsStore::open();
    if (settings->status() != QSettings::NoError) {
        raise(ErrEnumerateSections,
              settings->status() == QSettings::FormatError
                  ? QStringLiteral("The settings file is not in a readable format")
                  : QStringLiteral("The settings file could not be read"));
    }
    settings->beginGroup(SettingsStore::groupOf(m_classKey, m_sectionKey));
    // childGroups gives the direct subgroups only: with A and A/B below the section, just A is
    // listed.
    sSect = settings->childGroups();
    iSectCount = int(sSect.size());
    return true;
}

// Stores the text twice, under the classes root and under SOFTWARE\Classes of the local machine,
// in the value that m_valueKey and m_valueType describe; the caller sets those two first. A raise
// in the first write skips the second. Afterwards m_sectionKey is the plain section again, but
// m_classKey stays on the local machine.
void cRegistry::dualWrite(const QString& sectionKey, const QString& text)
{
    m_classKey = Registry::HKeyClassesRoot;
    m_sectionKey = sectionKey;
    setValue(text);
    m_classKey = Registry::HKeyLocalMachine;
    m_sectionKey = QStringLiteral("SOFTWARE\\Classes\\") + sectionKey;
    setValue(text);
    m_sectionKey = sectionKey;
}

// Only a RunTimeError is logged and swallowed; other exceptions pass through. A failure midway
// does not disturb the next entry, because dualWrite sets class and section anew each time.
void cRegistry::writeLogged(const QString& sectionKey, const QString& text)
{
    try {
        dualWrite(sectionKey, text);
    } catch (const RunTimeError& e) {
        qCWarning(lcRegistry).noquote()
            << "the file type's menu entry" << sectionKey << "was not stored: error" << e.number();
    }
}

// Writes the extension's link to the class, the class description, then one menu text and one
// command for each supported verb. The first failing write raises and ends the call, and the
// entries written before it stay.
void cRegistry::CreateEXEAssociation(const QString& sExePath, const QString& sClassName,
                                     const QString& sClassDescription, const QString& sAssociation,
                                     const QString& sOpenMenuText, bool bSupportPrint,
                                     const QString& sPrintMenuText, bool bSupportNew,
                                     const QString& sNewMenuText, bool bSupportInstall,
                                     const QString& sInstallMenuText, int lDefaultIconIndex)
{
    // Quotes are added only where absent, so a path given with or without them ends up with one
    // pair and a path with spaces stays one argument.
    QString exe = sExePath.trimmed();
    if (!exe.startsWith(QLatin1Char('"')))
        exe.prepend(QLatin1Char('"'));
    if (!exe.endsWith(QLatin1Char('"')))
        exe.append(QLatin1Char('"'));
    // "%1" is where the shell puts the chosen file, quoted for names with spaces. Its single
    // percent sign does not make holdsReference treat the command as expandable.
    const QString file = QStringLiteral("\"%1\"");
    const auto orDefault = [](const QString& text, const QString& fallback) {
        return text.isEmpty() ? fallback : text;
    };

    // Both are set here because an earlier value() may have changed the type and the caller may
    // have left a value name; the texts belong in each key's unnamed value.
    m_valueType = String;
    m_valueKey.clear();
    // With association "abc" and class "Doc", ".abc" receives "Doc", and the entries that follow
    // hang under "Doc".
    dualWrite(QStringLiteral(".") + sAssociation, sClassName);
    dualWrite(sClassName, sClassDescription);
    dualWrite(sClassName + QStringLiteral("\\shell\\open"),
              orDefault(sOpenMenuText, QStringLiteral("&Open")));
    dualWrite(sClassName + QStringLiteral("\\shell\\open\\command"), exe + QLatin1Char(' ') + file);
    if (bSupportPrint) {
        dualWrite(sClassName + QStringLiteral("\\shell\\print"),
                  orDefault(sPrintMenuText, QStringLiteral("&Print")));
        dualWrite(sClassName + QStringLiteral("\\shell\\print\\command"),
                  exe + QStringLiteral(" /p ") + file);
    }
    if (bSupportInstall) {
        dualWrite(sClassName + QStringLiteral("\\shell\\add"),
                  orDefault(sInstallMenuText, QStringLiteral("&Install ") + sAssociation));
        dualWrite(sClassName + QStringLiteral("\\shell\\add\\command"),
                  exe + QStringLiteral(" /a ") + file);
    }
    if (bSupportNew) {
        dualWrite(sClassName + QStringLiteral("\\shell\\new"),
                  orDefault(sNewMenuText, QStringLiteral("&New")));
        dualWrite(sClassName + QStringLiteral("\\shell\\new\\command"),
                  exe + QStringLiteral(" /n ") + file);
    }
    // Index 0 is a real icon and is written, as "C:\App\a.exe",0 with the quotes kept; a negative
    // index writes no icon entry.
    if (lDefaultIconIndex > -1) {
        dualWrite(sClassName + QStringLiteral("\\DefaultIcon"),
                  exe + QLatin1Char(',') + QString::number(lDefaultIconIndex));
    }
}

// vItems is a flat list of name, menu text and command, three items to a verb. The class must be
// registered already, for instance by CreateEXEAssociation.
void cRegistry::CreateAdditionalEXEAssociations(const QString& sClassName, const QVariant& vItems)
{
    const int typeId = vItems.metaType().id();
    const bool countable = typeId == QMetaType::QStringList || typeId == QMetaType::QVariantList;
    const QVariantList items = countable ? vItems.toList() : QVariantList();
    // Checked before any member is changed. Four items raise an error; an empty list passes and
    // writes nothing, though the class must still exist.
    if (!countable || items.size() % 3 != 0) {
        raise(ErrBadItemList, QStringLiteral("Invalid parameter list passed to "
                                             "CreateAdditionalEXEAssociations - expected "
                                             "Name/Text/Command"));
    }
    // KeyExists looks at these members, so they must point at the class first.
    m_classKey = Registry::HKeyClassesRoot;
    m_sectionKey = sClassName;
    if (!KeyExists())
        raise(ErrClassNotRegistered,
              QStringLiteral("Error - attempt to create additional associations before class "
                             "defined."));
    // For class "Doc" and the items "edit", "&Edit" and a command, the text goes to Doc\shell\edit
    // and the command to Doc\shell\edit\command.
    for (qsizetype i = 0; i + 2 < items.size(); i += 3) {
        const QString verb = sClassName + QStringLiteral("\\shell\\") + items[i].toString();
        m_valueType = String;
        m_valueKey.clear();
        // A failing write skips only itself.
        writeLogged(verb, items[i + 1].toString());
        writeLogged(verb + QStringLiteral("\\command"), items[i + 2].toString());
    }
}
