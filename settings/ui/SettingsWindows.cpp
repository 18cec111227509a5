#include "settings/ui/SettingsWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "settings/ui/frmDojang.h"
#include "settings/ui/frmDojangs.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void registerWindows()
{
    WindowFactory::registerKind(OptionsKind, [] { return new frmOptions; });
    WindowFactory::registerKind(DojangKind, [] { return new frmDojang; });
    WindowFactory::registerKind(DojangsKind, [] { return new frmDojangs; });
}

} // namespace Settings
