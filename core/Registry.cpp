#include "core/Registry.h"

#include "core/ProgramAssociation.h"
#include "core/SettingsStore.h"

namespace Registry {

QString getregstring(quint32 root, const QString& keyPath, const QString& valueName,
                     const QString& defaultText)
{
    if (!SettingsStore::isRoot(root))
        return defaultText;
    const auto settings = SettingsStore::open();
    if (settings->status() != QSettings::NoError)
        return defaultText;
    settings->beginGroup(SettingsStore::groupOf(root, keyPath));
    const auto value = SettingsStore::decode(settings->value(SettingsStore::keyOfValue(valueName)));
    if (!value || value->type != 1)
        return defaultText;
    return GetProgramAssociation::trimnull(value->data.toString());
}

void saveregstring(quint32 root, const QString& keyPath, const QString& valueName,
                   const QString& text)
{
    if (!SettingsStore::isRoot(root))
        return;
    // A value stored as it is already (the school's location, remembered at each start) is not
    // written again: each write makes and flushes a new file, on the windows' thread.
    {
        const auto settings = SettingsStore::open();
        settings->beginGroup(SettingsStore::groupOf(root, keyPath));
        const auto stored =
            SettingsStore::decode(settings->value(SettingsStore::keyOfValue(valueName)));
        if (settings->status() == QSettings::NoError && stored && stored->type == 1 &&
            stored->data.toString() == text)
            return;
    }
    // A failure is logged and told by the store.
    SettingsStore::write([&](QSettings& settings) {
        settings.beginGroup(SettingsStore::groupOf(root, keyPath));
        settings.setValue(SettingsStore::keyOfValue(valueName), SettingsStore::encode({1, text}));
        settings.endGroup();
    });
}

} // namespace Registry
