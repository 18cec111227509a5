#include "members/ui/MembersWindows.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/TurnByTurn.h"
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
#include <memory>

namespace Members {
namespace {

// The first member browser of a user with no saved windows, a step at each turn of the event loop
// as a restored window: made, shown, then given its first rows.
class FirstBrowser
{
public:
    // Takes the next step; false once the browser has its first rows or could not be made.
    bool step()
    {
        switch (m_next++) {
        case 0:
            // Made through the factory, so the saved window list finds it in load order.
            m_browser = static_cast<frmStudents*>(WindowFactory::create(MemberListKind));
            return browser() != nullptr;
        case 1:
            if (!browser())
                return false;
            chooseLocationUnread();
            m_browser->show();
            return true;
        default:
            if (!browser())
                return false;
            // As a fill from the location box: a failing read is told, the window stays.
            EventGuard::run(lcMembers(), [this] { m_browser->readFirstRows(); });
            ListCode::afterSlices(
                [] { qCInfo(lcStartupShown) << "the first member browser is filled"; });
            return false;
        }
    }

    QWidget* browser() const
    {
        return m_browser && !Routines::isUnloaded(m_browser) ? m_browser.data() : nullptr;
    }

private:
    // The location is chosen before the browser shows, with no rows read: the activation of a
    // shown browser without one would choose it and read the first rows in the same turn.
    void chooseLocationUnread()
    {
        m_browser->setFillsInSlices(true);
        const auto whole = qScopeGuard([this] {
            if (m_browser)
                m_browser->setFillsInSlices(false);
        });
        m_browser->pickFirstDojang();
    }

    int m_next = 0;
    QPointer<frmStudents> m_browser;
};

} // namespace

void registerWindows()
{
    StartupHooks::hooks().loadmandatory = &fieldhandler::loadmandatory;
    WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
    WindowFactory::registerKind(MemberListKind, [] { return new frmStudents; });
    StartupHooks::hooks().openFirstMemberList = [](std::function<void(QWidget*)> done,
                                                   std::function<void()> abandoned) {
        auto first = std::make_shared<FirstBrowser>();
        TurnByTurn::run([first] { return first->step(); },
                        [first, done = std::move(done)] {
                            if (done)
                                done(first->browser());
                        },
                        std::move(abandoned));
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
