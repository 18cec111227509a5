#include "grading/ui/GradingWindows.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/dlgevent.h"
#include "grading/ui/frmEvent.h"

namespace Grading {

void registerWindows()
{
    WindowFactory::registerKind(EventDialogKind, [] { return new dlgevent; });
    WindowFactory::registerKind(EventKind, [] { return new frmEvent; });
}

} // namespace Grading
