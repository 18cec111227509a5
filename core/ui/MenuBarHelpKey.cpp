/*
 * Gives a window an event filter, owned by that window, that turns an otherwise unused F1 into
 * opening the help contents. The menu bars are examined at each key press, so later changes to the
 * menus count.
 */
#include "core/ui/MenuBarHelpKey.h"

#include "core/ui/EventGuard.h"
#include "core/ui/help.h"
#include "platform/base/LogCategories.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

namespace MenuBarHelpKey {
namespace {

const char* const kName = "talvoraMenuBarHelpKey";

bool shownMenuBarWithoutF1(const QWidget* window)
{
    const QKeySequence f1(Qt::Key_F1);
    bool shown = false;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        // The search is recursive, so bars belonging to nested windows are skipped.
        if (bar->window() != window || !bar->isVisibleTo(window))
            continue;
        shown = true;
        for (const QAction* action : bar->findChildren<QAction*>()) {
            if (action->shortcuts().contains(f1))
                return false; // the menus' own item answers, or is off on purpose
        }
    }
    // False when no bar is shown.
    return shown;
}

// A key press reaches the window itself only when no control in it took the key.
class Watcher : public QObject
{
public:
    explicit Watcher(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Shift+F1 or Ctrl+F1 passes through.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != 0 ||
            !shownMenuBarWithoutF1(m_window))
            return false;
        EventGuard::run(lcHelp(), [] { help::showcontents(); });
        key->accept();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void install(QWidget* window)
{
    // The object name marks a window that already has its watcher; looking at direct children only
    // keeps a nested window's watcher from counting.
    if (!window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        new Watcher(window);
}

} // namespace MenuBarHelpKey
