// Talvora: the front-desk program of a martial-arts school.
#include "app/ProgramParts.h"
#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/QtDialogs.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/Startup.h"
#include "core/ui/WriteWaitNotice.h"
#include "lists/IconTheme.h"
#include "platform/base/KeptHeap.h"
#include "platform/mail/Keyring.h"
#include "platform/report/BarcodeFunctions.h"
#include "reports/QueryModelInstall.h"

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
} // namespace

int main(int argc, char* argv[])
{
    KeptHeap::keepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationName(QStringLiteral("Talvora"));
    QApplication::setApplicationVersion(QStringLiteral(TALVORA_VERSION));
    // The program lives as long as one of its main windows does; the closing road ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(IconTheme::icon(QStringLiteral("fist")));
    ScreenFit::installForApplication();

    if (!mMain::firstinstance(mMain::mutexName())) {
        // Another copy runs: hand the command line over and end without opening anything.
        const int waitMs = handoverWaitMs();
        if (mMain::handover(commandLine(), mMain::listenerName(), waitMs, true) ==
            mMain::HandOver::Sent)
            return 0;
        const QString message =
            QStringLiteral("Talvora is already running for this user but did not answer within "
                           "%1, so this start was not handed over to it. If no Talvora window "
                           "is open, end the other copy, then start Talvora again.\n")
                .arg(secondsText(waitMs));
        std::fputs(message.toLocal8Bit().constData(), stderr);
        return 1;
    }
    // From the moment the lock is ours, a second copy finds this one, wizard or not.
    mMain::CopyDataListener listener;
    QObject::connect(&listener, &mMain::CopyDataListener::commandLineReceived, &listener,
                     [](const QString& line) { mMain::handlecommandline(line); });
    listener.hookcopydata();
    Log::install();
    QueryModelInstall::installIfMissing();

    Dialogs::QtDialogs dialogs;
    Dialogs::install(&dialogs);
    const WriteWaitNotice waitNotice;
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
    mMain::releaseInstance();
    Mail::installKeyring(nullptr);
    Dialogs::install(nullptr);
    // A fatal error of the start-up road ends the program as failed, whichever way it ended.
    return code != 0 ? code : StartupFailure::exitStatus();
}
