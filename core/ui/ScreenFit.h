// Keeps every window the program opens inside the screen it opens on: moved, and shrunk where
// it is larger than the room the desktop leaves, so that no title bar or button is out of reach,
// whatever size was saved or asked for and whichever screen it was saved on.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace ScreenFit {

// The frame of a window (client area plus the margins its frame adds) placed and sized inside
// area: moved as little as needed, shrunk to the area but never below the minimum size.
QRect fitted(const QRect& frame, const QSize& minimumClient, const QMargins& margins,
             const QRect& area);

// Fits a top-level window into the available area of its screen now.
void fit(QWidget* window);

// From now on every top-level window and dialog is fitted as it is shown.
void installForApplication();
void uninstallForApplication();

} // namespace ScreenFit
