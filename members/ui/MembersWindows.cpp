#include "members/ui/MembersWindows.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/DrawnInPlace.h"
#include "core/ui/EventGuard.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/SliceRunner.h"
#include "members/fieldhandler.h"
#include "members/ui/CustomFieldWindows.h"
#include "members/ui/dlgAddCustomField.h"
#include "members/ui/frmStudent.h"
#include "members/ui/frmStudents.h"
#include "menus/ui/menusRecord.h"
#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

namespace Members {

void registerWindows()
{
    StartupHooks::hooks().loadmandatory = &fieldhandler::loadmandatory;
    WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
    WindowFactory::registerKind(MemberListKind, [] { return new frmStudents; });
    StartupHooks::hooks().openFirstMemberList = []() -> QWidget* {
        // Made through the factory, so the saved window list finds it in load order. Drawn in
        // place as it shows, as a restored window: nothing of the program runs between the steps.
        // Its location is chosen before it shows, with no rows read: the activation of a shown
        // browser without one would choose it and read the first rows in the same turn.
        QPointer<frmStudents> browser =
            static_cast<frmStudents*>(WindowFactory::create(MemberListKind));
        if (!browser || Routines::isUnloaded(browser))
            return nullptr;
        {
            browser->setFillsInSlices(true);
            const auto whole = qScopeGuard([&browser] {
                if (browser)
                    browser->setFillsInSlices(false);
            });
            browser->pickFirstDojang();
        }
        browser->show();
        DrawnInPlace::draw(browser);
        // As a fill from the location box: a failing read is told, the window stays.
        EventGuard::run(lcMembers(), [&browser] { browser->readFirstRows(); });
        ListCode::afterSlices(
            [] { qCInfo(lcStartupShown) << "the first member browser is filled"; });
        return browser;
    };
    registerCustomFields();
}

void registerCustomFields()
{
    WindowFactory::registerKind(AddCustomFieldKind, [] { return new dlgAddCustomField; });
    menus::FieldHandler handler;
    handler.togglemandatory = [](QWidget* window, Grid& grid, int row, bool refresh, bool setting) {
        fieldhandler::togglemandatory(window, grid, row, refresh, setting);
    };
    handler.togglerequested = [](QWidget* window, Grid& grid, int row, bool setting) {
        fieldhandler::togglerequested(window, grid, row, setting);
    };
    handler.deletefield = &fieldhandler::forgetcustom;
    menus::setFieldHandler(std::move(handler));
}

} // namespace Members
