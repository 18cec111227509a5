#include "core/ui/ClosingRoad.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "core/ui/EndingFromOutside.h"
#include "core/ui/EventGuard.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/UnsavedWork.h"
#include "core/ui/WindowKind.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <utility>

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
    bool told = false; // which windows' changes cannot be stored was said
};

// How often a closing that waits for an open box looks again.
constexpr int kBoxWaitMs = 100;

// Nobody is there to answer: the session ends (SIGTERM).
struct Unattended
{
    bool ending = false;
};

bool g_closing = false;
bool g_inExec = false; // the program's loop runs (exec)

std::function<void()>& mainWindowGoneListener()
{
    static std::function<void()> listener;
    return listener;
}
} // namespace

void setMainWindowGoneListener(std::function<void()> listener)
{
    mainWindowGoneListener() = std::move(listener);
}

void mainWindowMayHaveGone()
{
    if (const auto& listener = mainWindowGoneListener())
        listener();
}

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
    // Any window: with no main window left, the one that kept the program running by refusing
    // the closing road (its question cancelled) may have been this.
    mainWindowMayHaveGone();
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

bool boxOpen()
{
    if (QApplication::activeModalWidget())
        return true;
    // A loop inside the program's own is some box, menu or drag waiting for its answer.
    return g_inExec && QThread::currentThread()->loopLevel() > 1;
}

bool endifnowindows()
{
    // The caller looks again later: a window deleted now could be the parent of the box whose
    // loop runs this.
    if (boxOpen() || g_closing)
        return false;
    if (countmainwindows() < 1)
        mMain::shutdown(true);
    return true;
}

namespace {
// A window's title without the mark of a changed record.
QString titleUnmarked(const QWidget& form)
{
    QString title = form.windowTitle();
    if (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    return title.trimmed();
}

// What the fatal message adds about the windows whose changes go unsaved; empty when none.
QString changesThatCannotBeStored()
{
    QStringList titles;
    for (QWidget* form : loadedForms()) {
        const UnsavedWork* unsaved = unsavedWorkOf(form);
        if (!unsaved || !unsaved->unsavedChanges())
            continue;
        titles << QStringLiteral("\"%1\"").arg(titleUnmarked(*form));
    }
    if (titles.isEmpty())
        return {};
    return QStringLiteral("\n\nThe changes not yet saved in %1 cannot be stored in this file: %2 "
                          "closed without saving them.")
        .arg(titles.join(QStringLiteral(", ")), titles.size() == 1
                                                    ? QStringLiteral("that window is")
                                                    : QStringLiteral("those windows are"));
}

// Once the file takes no writes: says, once a session, which windows close without their
// changes; true when there were any.
bool tellChangesThatCannotBeStored()
{
    UnwritableFile& mark = Session::current().part<UnwritableFile>();
    if (mark.told || unattended())
        return false;
    const QString which = changesThatCannotBeStored();
    if (which.isEmpty())
        return false;
    mark.told = true;
    Dialogs::inform(QStringLiteral("Changes Not Saved"),
                    QStringLiteral("The school's file was moved, renamed over, deleted or found "
                                   "damaged, or Talvora lost its hold on it, so "
                                   "Talvora stores nothing more in it.") +
                        which,
                    Dialogs::Icon::Warning);
    return true;
}

// Closes the open menus and combo lists (a menu's own loop ends with it) and cancels a drag;
// true when there was any, so that the closing looks again once their loops have returned.
bool closePopupsAndDrags()
{
    bool closed = false;
    // A popup may open another as it closes (a submenu's parent): a few passes at most.
    for (int pass = 0; pass < kMaxUnloadPasses; ++pass) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        closed = true;
    }
    // A drag under way has its QDrag among a window's children; cancelled, its loop ends as on
    // Escape.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->findChild<QDrag*>()) {
            QDrag::cancel();
            closed = true;
            break;
        }
    }
    return closed;
}

// Ends the session for nobody: every open box, menu, list and drag is given the answer that
// changes nothing, and the closing waits until each has returned, and until the start's set-up
// that may be running is through.
void endUnattended()
{
    // A box answered now returns only once this has: the closing waits for the next look.
    bool answering = closePopupsAndDrags();
    answering = QApplication::activeModalWidget() != nullptr || answering;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* keep = box ? box->escapeButton() : nullptr;
        for (const auto standard : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
            if (!keep && box)
                keep = box->button(standard);
        }
        if (keep)
            keep->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (answering || boxOpen() || g_closing || setupRunning()) {
        QTimer::singleShot(kBoxWaitMs, qApp, [] { EventGuard::run([] { endUnattended(); }); });
        return;
    }
    closeall(false);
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
    if (fileTakesNoWrites())
        tellChangesThatCannotBeStored();
    if (!formsMayClose() && !(fileTakesNoWrites() && formsMayClose()))
        return false;
    // The program ends: a second start is no longer handed over to windows that are going (it
    // waits for the lock and runs on its own).
    if (mMain::CopyDataListener* listener = mMain::instanceListener())
        listener->stopListening();
    auto& h = StartupHooks::hooks();
    if (h.closehelp)
        h.closehelp();
    // A file whose check found damage keeps the bytes it had.
    const bool mayWrite = !fileTakesNoWrites();
    if (h.savedefaults && mayWrite)
        h.savedefaults();
    if (saveWindowList && h.savelayout && mayWrite)
        h.savelayout(true);
    for (int pass = 0; pass < kMaxUnloadPasses; ++pass) {
        // Guarded before the first unload: a form that closes can take others with it. No event
        // runs between the unloads (a posted call, a timer or a link, a scan or SIGTERM, would
        // run inside the closing); the windows are deleted once the closing has returned, since
        // the handler that runs it may be one of theirs.
        QList<QPointer<QWidget>> forms;
        for (QWidget* form : loadedForms()) {
            // Its owner ends it (a run's progress, which the background window's close stops).
            if (!WindowKinds::traitsOf(form).ownedElsewhere)
                forms << form;
        }
        if (forms.isEmpty())
            break;
        for (const QPointer<QWidget>& form : forms) {
            if (form)
                unloadForm(form);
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
            // Not from inside a box's loop: its parent may be among the windows that go.
            if (boxOpen()) {
                QTimer::singleShot(kBoxWaitMs, qApp, [saveWindowList, askFirst] {
                    closeallLater(saveWindowList, askFirst);
                });
                return;
            }
            EventGuard::run([&] {
                // Once the file takes no writes, saying what cannot be stored is the one
                // message: leaving is all there is to do.
                const bool told = fileTakesNoWrites() && tellChangesThatCannotBeStored();
                if (!askFirst || told || userConfirmsExit())
                    closeall(saveWindowList);
            });
        },
        Qt::QueuedConnection);
}

void endWithoutQuestions()
{
    if (std::exchange(Session::current().part<Unattended>().ending, true))
        return;
    QMetaObject::invokeMethod(
        qApp, [] { EventGuard::run([] { endUnattended(); }); }, Qt::QueuedConnection);
}

bool unattended()
{
    return Session::current().part<Unattended>().ending;
}

int exec()
{
    const QScopedValueRollback<bool> running(g_inExec, true);
    // The program made its own before the start.
    std::optional<EndingFromOutside> fromOutside;
    if (!EndingFromOutside::active())
        fromOutside.emplace();
    return QApplication::exec();
}

void endOnUnwritableFile(const QString& title, const QString& message)
{
    UnwritableFile& mark = Session::current().part<UnwritableFile>();
    mark.known = true;
    mark.told = true;
    StartupFailure::report(title, message + changesThatCannotBeStored());
    closeallLater(false, false);
}

bool fileTakesNoWrites()
{
    UnwritableFile& mark = Session::current().part<UnwritableFile>();
    // A save, the watch or this question found the file gone from its path: the connection
    // keeps knowing it.
    if (!mark.known && DBCalls::gConn().isOpen() && DBCalls::gConn().fileMoved())
        mark.known = true;
    return mark.known;
}

void tellChangesCannotBeStored(const QWidget& form)
{
    if (g_closing || unattended())
        return;
    Dialogs::inform(QStringLiteral("Changes Not Saved"),
                    QStringLiteral("The school's file was moved, renamed over, deleted or found "
                                   "damaged, or Talvora lost its hold on it, so the "
                                   "changes in \"%1\" cannot be stored in it: the window closes "
                                   "without them.")
                        .arg(titleUnmarked(form)),
                    Dialogs::Icon::Warning);
}

} // namespace Routines

namespace mMain {

void shutdown(bool closeAll)
{
    // Not again while the road already runs (a box of its own lets the closing check tick).
    if (closeAll && Routines::closing())
        return;
    if (closeAll && !Routines::formsMayClose())
        return;
    releaseInstance();
    if (closeAll)
        Routines::closeall(false);
}

} // namespace mMain
