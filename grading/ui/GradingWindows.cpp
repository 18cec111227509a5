#include "grading/ui/GradingWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/cpromo.h"
#include "grading/ui/dlgStyles.h"

namespace Grading {

void registerWindows()
{
    PromotionCheck::install(cpromo::shared());
    WindowFactory::registerKind(StylesKind, [] { return new dlgStyles; });
}

} // namespace Grading
