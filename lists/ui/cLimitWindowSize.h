// Keeps a resizable window from being made smaller than the size its controls need. Each
// window holds one object, sets it up when it loads and releases it when it unloads; the
// object complains when a window forgets the release or releases once too often.
#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;

class cLimitWindowSize
{
public:
    cLimitWindowSize() = default;
    // A window still held here never released it: says so, then releases it.
    ~cLimitWindowSize();
    cLimitWindowSize(const cLimitWindowSize&) = delete;
    cLimitWindowSize& operator=(const cLimitWindowSize&) = delete;

    // Sizes in pixels.
    void setup(QWidget* window, int minWidth, int minHeight);
    // Sizes in twips, at the screen's twips per pixel.
    void setupTwips(QWidget* window, int minWidthTwips, int minHeightTwips);
    // The minimum size of the window's kind (WindowTraits::minimumTwips).
    void setupKind(QWidget* window);
    void unSet();

    // setup calls less unSet calls.
    int usage() const { return m_usage; }
    bool holdsWindow() const { return m_holding; }
    QSize minimum() const { return m_minimum; }

    // Twips to the nearest whole pixel.
    static int twipsToPixels(double twips, double twipsPerPixel);

private:
    void release();

    QPointer<QWidget> m_window;
    bool m_holding = false;
    QSize m_minimum;
    QSize m_previousMinimum;
    int m_usage = 0;
};
