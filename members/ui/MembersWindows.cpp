#include "members/ui/MembersWindows.h"

#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "members/fieldhandler.h"
#include "members/ui/frmStudent.h"

namespace Members {

void registerWindows()
{
    StartupHooks::hooks().loadmandatory = &fieldhandler::loadmandatory;
    WindowFactory::registerKind(QStringLiteral("frmStudent"), [] { return new frmStudent; });
}

} // namespace Members
