// Talvora: the front-desk program of a martial-arts school.
#include "core/SingleInstance.h"
#include "core/ui/QtDialogs.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/help.h"
#include "devices/ui/DevicesWindows.h"
#include "lists/IconTheme.h"
#include "lists/mLocale.h"
#include "lists/ui/SavedWindows.h"

#include <QApplication>
#include <QIcon>

namespace {
QString commandLine()
{
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return args.join(QLatin1Char(' '));
}

// Each subsystem's windows take their place in the start-up road and the openers.
void registerWindows()
{
    StartupHooks::hooks().initLocale = [] { mLocale::initLocale(); };
    ListCode::installLayoutHooks();
    help::installHooks();
    Devices::registerWindows();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationName(QStringLiteral("Talvora"));
    QApplication::setApplicationVersion(QStringLiteral(TALVORA_VERSION));
    // The program lives as long as one of its main windows does; the closing road ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(IconTheme::icon(QStringLiteral("fist")));

    if (!mMain::firstinstance(mMain::mutexName())) {
        // Another copy runs: hand the command line over and end without opening anything.
        mMain::handover(commandLine());
        return 0;
    }

    Dialogs::QtDialogs dialogs;
    Dialogs::install(&dialogs);
    registerWindows();

    if (!Routines::startup()) {
        mMain::releaseInstance();
        return 0;
    }
    const int code = QApplication::exec();
    Dialogs::install(nullptr);
    return code;
}
