#include "core/ui/HandoverWindow.h"

#include "core/ui/Startup.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/frmLoadup.h"

#include <QApplication>
#include <QWidget>

namespace mMain {
namespace {
bool showsInTaskbar(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::Tool) && !w->windowFlags().testFlag(Qt::SplashScreen);
}
} // namespace

QWidget* handlecommandline(const QString& commandLine)
{
    Q_UNUSED(commandLine); // the hand-over only brings the running copy forward
    // The first in load order: the application's own list of windows has no order.
    const auto windows = WindowFactory::loadedInOrder();
    for (QWidget* w : windows) {
        if (w->isVisible() && showsInTaskbar(w)) {
            restorewindow(w);
            return w;
        }
    }
    // Still starting: the first-run wizard or the start-up window is what there is to see.
    QWidget* starting = QApplication::activeModalWidget();
    if (!starting)
        starting = Routines::gSplash();
    restorewindow(starting);
    return starting;
}

void restorewindow(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    bringtofront(window);
}

void bringtofront(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace mMain
