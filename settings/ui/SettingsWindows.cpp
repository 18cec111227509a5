#include "settings/ui/SettingsWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void registerWindows()
{
    WindowFactory::registerKind(OptionsKind, [] { return new frmOptions; });
}

} // namespace Settings
