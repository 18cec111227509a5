// Window opacity and colour-key transparency through Qt's window opacity and window masks.
#include "core/ui/CTranslucentForm.h"

#include <QApplication>
#include <QBitmap>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

CTranslucentForm::~CTranslucentForm()
{
    // The QPointer is null when the window was deleted first, and makePlain passes over null.
    makePlain(m_window);
}

void CTranslucentForm::setHWnd(QWidget* window)
{
    if (!Supported())
        return;
    if (m_window && m_window != window)
        makePlain(m_window);
    m_window = window;
    // The mode is kept but not applied here: in colour-key mode the new window stays unmasked
    // until setColorKey or setMode runs.
    if (m_window && m_window->isWindow()) {
        m_window->clearMask();
        m_window->setWindowOpacity(1.0);
        m_alpha = 255;
    }
}

void CTranslucentForm::setAlpha(int alpha)
{
    if (!Supported())
        return;
    alpha = std::clamp(alpha, 0, 255);
    // A change of mode stores the value first because layerAnew reads m_alpha. Already in opacity
    // mode, a value set with no window is dropped.
    if (m_mode != ModeAlpha) {
        m_alpha = alpha;
        m_mode = ModeAlpha;
        layerAnew();
    } else if (applyAlpha(alpha)) {
        m_alpha = alpha;
    }
}

QColor CTranslucentForm::ColorKey() const
{
    // Looked up on each call, so without a key of its own the colour follows the palette.
    return m_colorKey.value_or(QApplication::palette().color(QPalette::Button));
}

void CTranslucentForm::setColorKey(const QColor& color)
{
    if (!Supported())
        return;
    if (m_mode != ModeColorKey) {
        m_colorKey = color;
        m_mode = ModeColorKey;
        layerAnew();
    } else if (applyColorKey(color)) {
        m_colorKey = color;
    }
}

void CTranslucentForm::setMode(int mode)
{
    if (mode == ModeNone) {
        // m_alpha and m_colorKey survive, so a later setMode(2) brings the earlier opacity back.
        m_mode = ModeNone;
        if (Supported())
            makePlain(m_window);
    } else if (mode == ModeColorKey || mode == ModeAlpha) {
        m_mode = mode;
        if (Supported())
            layerAnew();
    }
}

bool CTranslucentForm::layerAnew()
{
    if (!m_window || m_mode == ModeNone)
        return false;
    // Clears the other mode's effect first; if applying then fails, the window stays plain.
    makePlain(m_window);
    return m_mode == ModeColorKey ? applyColorKey(ColorKey()) : applyAlpha(m_alpha);
}

bool CTranslucentForm::applyAlpha(int alpha)
{
    if (!m_window || !m_window->isWindow())
        return false;
    m_window->clearMask();
    // Maps 0..255 to 0.0..1.0, so 51 gives 0.2.
    m_window->setWindowOpacity(alpha / 255.0);
    return true;
}

// The window keeps every pixel that is not of the key colour, as it looks now.
bool CTranslucentForm::applyColorKey(const QColor& color)
{
    if (!m_window || !m_window->isWindow() || !color.isValid() || m_window->size().isEmpty())
        return false;
    QPixmap look = m_window->grab();
    // The mask is in widget coordinates: at pixel ratio 2 a 200 x 100 window grabs 400 x 200
    // pixels, which are brought down to 200 x 100.
    if (look.deviceIndependentSize().toSize() != m_window->size() || look.devicePixelRatio() != 1.0)
        look = look.scaled(m_window->size());
    m_window->setWindowOpacity(1.0);
    // The mask is a snapshot; later repaints or resizes do not update it.
    m_window->setMask(look.createMaskFromColor(color, Qt::MaskInColor));
    return true;
}

void CTranslucentForm::makePlain(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    window->setWindowOpacity(1.0);
    window->clearMask();
}
