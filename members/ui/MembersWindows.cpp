#include "members/ui/MembersWindows.h"

#include "core/ui/WindowFactory.h"
#include "members/ui/frmStudent.h"

namespace Members {

void registerWindows()
{
    WindowFactory::registerKind(QStringLiteral("frmStudent"), [] { return new frmStudent; });
}

} // namespace Members
