// Talvora: the front-desk program of a martial-arts school.
#include "app/ProgramParts.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/DiskWaitNotice.h"
#include "core/ui/EndingFromOutside.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/OneCloseAtATime.h"
#include "core/ui/PlainTextGuard.h"
#include "core/ui/QtDialogs.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/Startup.h"
#include "core/ui/TermSignal.h"
#include "lists/IconTheme.h"
#include "platform/base/KeptHeap.h"
#include "platform/mail/Keyring.h"
#include "platform/report/BarcodeFunctions.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace {
QString commandLine()
{
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return args.join(QLatin1Char(' '));
}

// How long a second copy waits for the running one to take its command line: five seconds, or
// the milliseconds in TALVORA_HANDOVER_WAIT_MS (the tests of a copy that never answers).
int handoverWaitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TALVORA_HANDOVER_WAIT_MS", &ok);
    return ok && ms > 0 ? ms : 5000;
}

QString secondsText(int ms)
{
    return ms == 1000 ? QStringLiteral("1 second")
                      : QStringLiteral("%1 seconds").arg(QString::number(ms / 1000.0));
}

// The running copy is still opening its file, or closing (or stuck without a window): said on
// standard error and in a box, since this start shows nothing else.
void tellStillStarting(int waitMs)
{
    const QString message =
        QStringLiteral("Talvora is still starting (or closing) for this user and has shown no "
                       "window within %1, so this start was not handed over to it. Wait for its "
                       "window to appear. If none appears, end the other copy of Talvora, then "
                       "start Talvora again.")
            .arg(secondsText(waitMs));
    std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    Dialogs::QtDialogs dialogs;
    Dialogs::install(&dialogs);
    Dialogs::ask(
        {QStringLiteral("Talvora Is Starting"), message, Dialogs::Icon::Information, Dialogs::Ok});
    Dialogs::install(nullptr);
}
} // namespace

int main(int argc, char* argv[])
{
    TermSignal::holdUntilListened();
    KeptHeap::keepFreedMemory();
    // A desktop's own file dialog guesses a file's type from its bytes: the school's file in the
    // list would lose the program's locks.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationName(QStringLiteral("Talvora"));
    QApplication::setApplicationVersion(QStringLiteral(TALVORA_VERSION));
    // The program lives as long as one of its main windows does; the closing road ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(IconTheme::icon(QStringLiteral("fist")));
    ScreenFit::installForApplication();
    PlainTextGuard::installForApplication();
    OneCloseAtATime::installForApplication();

    if (!mMain::firstinstance(mMain::mutexName())) {
        TermSignal::releaseUnlistened();
        // Another copy holds the lock: hand the command line over once it shows a window, and
        // end without opening anything; run alone if it ends first.
        const int waitMs = handoverWaitMs();
        switch (mMain::handoverOrRunAlone(commandLine(), mMain::mutexName(), mMain::listenerName(),
                                          waitMs)) {
        case mMain::SecondStart::HandedOver:
            return 0;
        case mMain::SecondStart::NoWindowToTakeIt:
            tellStillStarting(waitMs);
            return 1;
        case mMain::SecondStart::RunsAlone:
            break;
        }
    }
    // From here SIGTERM and the session's end close this copy by its closing road, during the
    // start too.
    const Routines::EndingFromOutside endingFromOutside;
    // A second start is handed over only once this copy shows a window (the first-run wizard or
    // the start-up window): one that ends before, on a refused file, leaves that start running.
    mMain::CopyDataListener listener;
    QObject::connect(&listener, &mMain::CopyDataListener::commandLineReceived, &listener,
                     [](const QString& line) { mMain::handlecommandline(line); });
    listener.hookOnceShown();
    Log::install();
    // A start refused before the school's file is open makes nothing in the home folder.
    Log::holdLines();

    Dialogs::QtDialogs dialogs;
    Dialogs::install(&dialogs);
    const DiskWaitNotice diskWaitNotice;
    Mail::DesktopKeyring keyring;
    Mail::installKeyring(&keyring);
    Program::registerParts();
    Report::installBarcodes(Report::Extensions::shared(),
                            Report::barvoltFile(QCoreApplication::applicationDirPath()));

    int code = 0;
    if (Routines::startup())
        code = Routines::exec();
    // Every road ends the session here, before anything static goes that its parts use.
    DBCalls::closedb();
    // A second start now waits for the lock rather than handing over to a copy that ends.
    listener.stopListening();
    mMain::releaseInstance();
    Mail::installKeyring(nullptr);
    Dialogs::install(nullptr);
    // A fatal error of the start-up road ends the program as failed, whichever way it ended.
    return code != 0 ? code : StartupFailure::exitStatus();
}
