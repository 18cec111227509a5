/*
 * Turns twips into pixels and back with one factor, 1440 / DPI, worked out anew at each call;
 * without a GUI application or primary screen it assumes 96 DPI.
 */
#include "platform/base/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace Twips {

double twipsPerPixel()
{
    double dpi = 96.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    }
    if (dpi <= 0)
        dpi = 96.0;
    return 1440.0 / dpi;
}

int toPixels(double twips)
{
    // At 96 DPI, 100 twips are 100 / 15 = 6.67, which rounds to 7 pixels.
    return int(std::lround(twips / twipsPerPixel()));
}

double fromPixels(int pixels)
{
    return pixels * twipsPerPixel();
}

} // namespace Twips
