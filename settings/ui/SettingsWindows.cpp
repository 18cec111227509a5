#include "settings/ui/SettingsWindows.h"

#include "controls/wiremind/Wiremind.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/frmback.h"
#include "menus/ui/menusServices.h"
#include "settings/ui/clsTips.h"
#include "settings/ui/frmDojang.h"
#include "settings/ui/frmDojangs.h"
#include "settings/ui/frmOptions.h"
#include "settings/ui/frmTip.h"
#include "settings/ui/frmtodo.h"
#include "settings/ui/mUpdateCheck.h"

namespace Settings {

void registerWindows()
{
    WindowFactory::registerKind(OptionsKind, [] { return new frmOptions; });
    WindowFactory::registerKind(DojangKind, [] { return new frmDojang; });
    WindowFactory::registerKind(DojangsKind, [] { return new frmDojangs; });
    WindowFactory::registerKind(TipKind, [] { return new frmTip; });
    WindowFactory::registerKind(TodoKind, [] { return new frmtodo; });

    auto& h = StartupHooks::hooks();
    h.openTodo = [] {
        const QList<QWidget*> open = WindowFactory::loadedOfKind(TodoKind);
        QWidget* todo = open.isEmpty() ? WindowFactory::create(TodoKind) : open.first();
        todo->show();
        todo->raise();
    };
    h.clearchecking = &mUpdateCheck::clearchecking;
    h.enableupdatecheck = &mUpdateCheck::enableupdatecheck;
    menus::services().disableupdatecheck = &mUpdateCheck::disableupdatecheck;
    // The background window's tip timer greets the first window with a tip of a fresh set; its
    // update timer runs the update check through the connection control it holds, hidden.
    h.createBackgroundWindow = [made = h.createBackgroundWindow]() -> QWidget* {
        QWidget* window = made ? made() : nullptr;
        if (auto* back = qobject_cast<frmback*>(window)) {
            back->launchTips = [](QWidget* over) { clsTips::renew().launch(over); };
            // The connection control is the update check's own; the window only carries it.
            auto* net = new Wiremind(back);
            net->hide();
            back->updateCheck = &mUpdateCheck::autocheckupdate;
            mUpdateCheck::attach(back->tmrCheckUpdate(), net);
        }
        return window;
    };
}

} // namespace Settings
