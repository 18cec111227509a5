/*
 * Puts a minimum size on a window and gives back the earlier one at the end. The three setup forms
 * end in the same pixel version, which remembers the window and its old minimum; unSet restores
 * that and forgets the window. A count of the calls runs beside this, so that one unSet too many
 * is reported.
 */
#include "lists/ui/cLimitWindowSize.h"

#include "core/Dialogs.h"
#include "core/ui/WindowKind.h"
#include "platform/base/Twips.h"

#include <QWidget>
#include <cmath>

cLimitWindowSize::~cLimitWindowSize()
{
    if (!m_holding)
        return;
    Dialogs::inform(
        QStringLiteral("lsize.unset error"),
        QStringLiteral("lsize.unset not called on one of your windows, please notify Corvessa."),
        Dialogs::Icon::Critical);
    unSet();
}

void cLimitWindowSize::setup(QWidget* window, int minWidth, int minHeight)
{
    if (m_holding && m_window != window)
        release();
    // Read only when a new window is taken. If a window with minimum 0 is set to 300 and then to
    // 400, unSet still returns it to 0, not to 300.
    if (window && (!m_holding || m_window != window))
        m_previousMinimum = window->minimumSize();
    m_window = window;
    m_holding = window != nullptr;
    m_minimum = QSize(minWidth, minHeight);
    if (window)
        window->setMinimumSize(m_minimum);
    ++m_usage;
}

void cLimitWindowSize::setupTwips(QWidget* window, int minWidthTwips, int minHeightTwips)
{
    const double perPixel = Twips::twipsPerPixel();
    setup(window, twipsToPixels(minWidthTwips, perPixel), twipsToPixels(minHeightTwips, perPixel));
}

void cLimitWindowSize::setupKind(QWidget* window)
{
    const QSize least = WindowKinds::traitsOf(window).minimumTwips;
    setupTwips(window, least.width(), least.height());
}

void cLimitWindowSize::unSet()
{
    // Must come before the window is forgotten below, as it needs both the pointer and the holding
    // flag.
    release();
    --m_usage;
    if (m_usage < 0) {
        Dialogs::inform(
            QStringLiteral("lsize.unset overload"),
            QStringLiteral("lsize.unset called too many times, please notify Corvessa."),
            Dialogs::Icon::Critical);
    }
    m_window = nullptr;
    m_holding = false;
}

void cLimitWindowSize::release()
{
    // The pointer turns null when the window is destroyed, and there is then nothing to restore.
    if (m_holding && m_window)
        m_window->setMinimumSize(m_previousMinimum);
}

int cLimitWindowSize::twipsToPixels(double twips, double twipsPerPixel)
{
    // Halves go away from zero: 30 twips at 12 per pixel are 2.5 and give 3.
    return int(std::lround(twips / twipsPerPixel));
}
