#include "core/ui/ClosingRoad.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "core/WholeFileCheck.h"
#include "core/ui/EventGuard.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/UnsavedWork.h"
#include "core/ui/WindowKind.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

namespace Routines {
namespace {
const char* const kUnloaded = "talvoraUnloaded";
// Passes over the open forms before closeall gives up on forms that refuse to close.
constexpr int kMaxUnloadPasses = 20;

// Any record window, whether or not it declares the interface to Qt.
UnsavedWork* unsavedWorkOf(QWidget* form)
{
    return dynamic_cast<UnsavedWork*>(form);
}

// The session's file was found to take no more writes.
struct UnwritableFile
{
    bool known = false;
};
} // namespace

bool isUnloaded(const QWidget* form)
{
    return form->property(kUnloaded).toBool();
}

QList<QWidget*> loadedForms()
{
    QList<QWidget*> forms;
    const auto all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        // Menus, tips and combo pop-ups are top-level too, but they are not forms.
        if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
            isUnloaded(w))
            continue;
        forms << w;
    }
    return forms;
}

void markUnloaded(QWidget* form)
{
    form->setProperty(kUnloaded, true);
}

bool formsMayClose()
{
    QList<QPointer<QWidget>> forms;
    for (QWidget* form : loadedForms())
        forms << form;
    for (const QPointer<QWidget>& form : forms) {
        auto* unsaved = form ? unsavedWorkOf(form) : nullptr;
        if (unsaved && !unsaved->mayclose())
            return false;
    }
    return true;
}

bool unloadForm(QWidget* form)
{
    if (!form || isUnloaded(form))
        return true;
    if (!form->close())
        return false;
    markUnloaded(form);
    form->deleteLater();
    return true;
}

int countmainwindows()
{
    int count = 0;
    for (QWidget* w : loadedForms()) {
        if (WindowKinds::traitsOf(w).asksExit)
            ++count;
    }
    return count;
}

namespace {
bool userConfirmsExit()
{
    return Dialogs::ask({QStringLiteral("Confirm Exit"),
                         QStringLiteral("Are you sure you want to exit Talvora?"),
                         Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No, Dialogs::Yes}) !=
           Dialogs::No;
}
} // namespace

void confirmexit(int& cancel, int unloadMode)
{
    if (countmainwindows() >= 2 || unloadMode != 0)
        return;
    if (!userConfirmsExit())
        cancel = 1;
}

void endifnowindows()
{
    if (countmainwindows() < 1)
        mMain::shutdown(true);
}

namespace {
bool g_closing = false;
bool g_inExec = false; // the program's loop runs (exec)

// What the fatal message adds about the windows whose changes go unsaved; empty when none.
QString changesThatCannotBeStored()
{
    QStringList titles;
    for (QWidget* form : loadedForms()) {
        const UnsavedWork* unsaved = unsavedWorkOf(form);
        if (!unsaved || !unsaved->unsavedChanges())
            continue;
        // Without the title's mark of a changed record.
        QString title = form->windowTitle();
        if (title.endsWith(QLatin1Char('*')))
            title.chop(1);
        titles << QStringLiteral("\"%1\"").arg(title.trimmed());
    }
    if (titles.isEmpty())
        return {};
    return QStringLiteral("\n\nThe changes not yet saved in %1 cannot be stored in this file: %2 "
                          "closed without saving them.")
        .arg(titles.join(QStringLiteral(", ")), titles.size() == 1
                                                    ? QStringLiteral("that window is")
                                                    : QStringLiteral("those windows are"));
}
} // namespace

bool closing()
{
    return g_closing;
}

bool closeall(bool saveWindowList)
{
    // The closing check ticks while the forms close (and while a form asks a question): it must
    // not start the road again inside itself.
    if (g_closing)
        return false;
    const QScopedValueRollback<bool> once(g_closing, true);
    // Every question first: a Cancel must find the window list, the layouts and the database
    // as they were. A file found unwritable while they were asked asks nothing more.
    if (!formsMayClose() && !(fileTakesNoWrites() && formsMayClose()))
        return false;
    // The program ends: a second start is no longer handed over to windows that are going (it
    // waits for the lock and runs on its own).
    if (mMain::CopyDataListener* listener = mMain::instanceListener())
        listener->stopListening();
    auto& h = StartupHooks::hooks();
    if (h.closehelp)
        h.closehelp();
    // A file whose check found damage keeps the bytes it had; one still being checked is
    // written once the check has passed.
    const bool mayWrite = !fileTakesNoWrites() && WholeFileCheck::waitForWrites();
    if (h.savedefaults && mayWrite)
        h.savedefaults();
    if (saveWindowList && h.savelayout && mayWrite)
        h.savelayout(true);
    for (int pass = 0; pass < kMaxUnloadPasses; ++pass) {
        // Guarded before the first unload: a form that closes can take others with it, and the
        // pending deletions run while events are let through.
        QList<QPointer<QWidget>> forms;
        for (QWidget* form : loadedForms())
            forms << form;
        if (forms.isEmpty())
            break;
        for (const QPointer<QWidget>& form : forms) {
            if (form)
                unloadForm(form);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    DBCalls::closedb();
    mMain::releaseInstance();
    // Whatever window may still be up (one that refused to close), the program ends.
    if (g_inExec)
        QCoreApplication::exit(StartupFailure::exitStatus());
    return true;
}

void closeallLater(bool saveWindowList, bool askFirst)
{
    QMetaObject::invokeMethod(
        qApp,
        [saveWindowList, askFirst] {
            EventGuard::run([&] {
                if (!askFirst || userConfirmsExit())
                    closeall(saveWindowList);
            });
        },
        Qt::QueuedConnection);
}

int exec()
{
    const QScopedValueRollback<bool> running(g_inExec, true);
    return QApplication::exec();
}

void endOnUnwritableFile(const QString& title, const QString& message)
{
    Session::current().part<UnwritableFile>().known = true;
    StartupFailure::report(title, message + changesThatCannotBeStored());
    closeallLater(false, false);
}

bool fileTakesNoWrites()
{
    return Session::current().part<UnwritableFile>().known;
}

} // namespace Routines

namespace mMain {

void shutdown(bool closeAll)
{
    if (closeAll && !Routines::formsMayClose())
        return;
    releaseInstance();
    if (closeAll)
        Routines::closeall(false);
}

} // namespace mMain
