// Makes a top-level window partly transparent: by opacity (the fading start-up window) or by
// leaving out the pixels of one colour.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

class CTranslucentForm
{
public:
    enum : int
    {
        ModeNone = 0,
        ModeColorKey = 1,
        ModeAlpha = 2
    };

    CTranslucentForm() = default;
    ~CTranslucentForm(); // its window is made plain again
    CTranslucentForm(const CTranslucentForm&) = delete;
    CTranslucentForm& operator=(const CTranslucentForm&) = delete;

    // Qt asks the window system for opacity everywhere. A window system that ignores it (no
    // compositor, offscreen) simply shows the window opaque, so callers never wait on it.
    bool Supported() const { return true; }

    // The previous window is made plain; the new one starts fully opaque.
    void setHWnd(QWidget* window);
    QWidget* hWnd() const { return m_window; }

    // In opacity mode the value applies at once (and is kept only when it could be applied);
    // in another mode it is kept and the window switches to opacity mode.
    void setAlpha(int alpha);
    int Alpha() const { return m_alpha; }

    // The same for the transparent colour; the default is the button-face colour.
    void setColorKey(const QColor& color);
    QColor ColorKey() const;

    // 0 plain, 1 colour key, 2 opacity; other values are ignored.
    void setMode(int mode);
    int Mode() const { return m_mode; }

private:
    bool layerAnew();
    bool applyAlpha(int alpha);
    bool applyColorKey(const QColor& color);
    static void makePlain(QWidget* window);

    QPointer<QWidget> m_window;
    int m_alpha = 255;
    std::optional<QColor> m_colorKey; // empty: the button-face colour
    int m_mode = ModeAlpha;
};
