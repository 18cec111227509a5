#include "core/ui/ScreenFit.h"

#include "core/ui/FileDialogFit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ScreenFit {
namespace {

// Before a window manager has framed a window its frame is unknown; these cover a usual title
// bar and border, so that the title bar of a fitted window is never above the screen.
constexpr QMargins kUnknownFrame{4, 30, 4, 4};

struct Frame
{
    QMargins margins;
    bool known = true;
};

Frame frameOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins measured(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!measured.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {measured, true};
    return {kUnknownFrame, false};
}

bool isFittedKind(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class ShowFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (auto* chooser = qobject_cast<QFileDialog*>(widget))
                FileDialogFit::fitColumnsAndFilters(*chooser);
            if (isFittedKind(widget))
                fit(widget);
        }
        return false;
    }
};

ShowFilter*& installed()
{
    static ShowFilter* filter = nullptr;
    return filter;
}

int clampStart(int start, int length, int areaStart, int areaLength)
{
    return std::clamp(start, areaStart, areaStart + std::max(0, areaLength - length));
}

} // namespace

QRect fitted(const QRect& frame, const QSize& minimumClient, const QMargins& margins,
             const QRect& area)
{
    const QSize minimumFrame = minimumClient.grownBy(margins);
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(minimumFrame);
    return {clampStart(frame.x(), size.width(), area.x(), area.width()),
            clampStart(frame.y(), size.height(), area.y(), area.height()), size.width(),
            size.height()};
}

void fit(QWidget* window)
{
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    const Frame around = frameOf(window);
    // Until the window manager has framed the window, a move may place its client area (the
    // title bar then comes above it) or its frame (the client then comes below the title bar):
    // room for a title bar on both sides keeps it on the screen either way.
    const QMargins margins =
        around.known ? around.margins : around.margins + QMargins(0, 0, 0, around.margins.top());
    // pos() is the frame's place, also while a place given before the window was made waits for
    // the window manager's frame; until then geometry() holds that place too, not the client's.
    const QRect frame(window->pos(), window->size().grownBy(margins));
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect target = fitted(frame, window->minimumSize(), margins, screen->availableGeometry());
    if (target == frame)
        return;
    const QRect client = target.marginsRemoved(margins);
    if (client.size() != window->size())
        window->resize(client.size());
    // A window nobody placed is left to the window manager, which places it on the screen; a
    // placed one (a saved position, a position from code) is moved.
    if (window->testAttribute(Qt::WA_Moved))
        window->move(around.known ? target.topLeft() : client.topLeft());
}

void installForApplication()
{
    if (installed() || !qApp)
        return;
    installed() = new ShowFilter(qApp);
    qApp->installEventFilter(installed());
}

void uninstallForApplication()
{
    delete installed();
    installed() = nullptr;
}

} // namespace ScreenFit
