// Sizes in the window layouts are in twips (1/1440 inch); one helper turns them into pixels
// at the screen's logical resolution.
#pragma once

namespace Twips {

double twipsPerPixel(); // 1440 / logical DPI; 15 at 96 DPI
int toPixels(double twips);
double fromPixels(int pixels);

} // namespace Twips
