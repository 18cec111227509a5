/*
 * Registers functions that build a new event dialog, event window or art editor on each call, and
 * installs the one shared promotion check.
 */
#include "grading/ui/GradingWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/cpromo.h"
#include "grading/ui/dlgStyles.h"
#include "grading/ui/dlgevent.h"
#include "grading/ui/frmEvent.h"

namespace Grading {

void registerWindows()
{
    WindowFactory::registerKind(EventDialogKind, [] { return new dlgevent; });
    WindowFactory::registerKind(EventKind, [] { return new frmEvent; });
    PromotionCheck::install(cpromo::shared());
    WindowFactory::registerKind(StylesKind, [] { return new dlgStyles; });
}

} // namespace Grading
