#include "core/Registry.h"

#include "core/ProgramAssociation.h"
#include "core/RegistryStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegistry, "talvora.registry")

namespace Registry {

QString getregstring(quint32 root, const QString& keyPath, const QString& valueName,
                     const QString& defaultText)
{
    if (!RegistryStore::isRoot(root))
        return defaultText;
    const auto settings = RegistryStore::open();
    if (settings->status() != QSettings::NoError)
        return defaultText;
    settings->beginGroup(RegistryStore::groupOf(root, keyPath));
    const auto value = RegistryStore::decode(settings->value(RegistryStore::keyOfValue(valueName)));
    if (!value || value->type != 1)
        return defaultText;
    return GetProgramAssociation::trimnull(value->data.toString());
}

void saveregstring(quint32 root, const QString& keyPath, const QString& valueName,
                   const QString& text)
{
    if (!RegistryStore::isRoot(root))
        return;
    const auto settings = RegistryStore::open();
    settings->beginGroup(RegistryStore::groupOf(root, keyPath));
    settings->setValue(RegistryStore::keyOfValue(valueName), RegistryStore::encode({1, text}));
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        qCWarning(lcRegistry) << "could not write" << keyPath << valueName;
}

} // namespace Registry
