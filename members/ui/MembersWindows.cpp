#include "members/ui/MembersWindows.h"

#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "members/fieldhandler.h"
#include "members/ui/frmStudent.h"
#include "members/ui/frmStudents.h"

namespace Members {

void registerWindows()
{
    StartupHooks::hooks().loadmandatory = &fieldhandler::loadmandatory;
    WindowFactory::registerKind(QStringLiteral("frmStudent"), [] { return new frmStudent; });
    WindowFactory::registerKind(QStringLiteral("frmStudents"), [] { return new frmStudents; });
    StartupHooks::hooks().openFirstMemberList = []() -> QWidget* {
        // Made through the factory, so the saved window list finds it in load order.
        auto* browser =
            static_cast<frmStudents*>(WindowFactory::create(QStringLiteral("frmStudents")));
        browser->show();
        browser->pickFirstDojang();
        return browser;
    };
}

} // namespace Members
