// The barcode functions of report formulas: StringToCode128A, StringToCode128B,
// StringToCode128C and NumberToCode128C, computed by the Barvolt library through its exported
// entry points, each render announced to it as a print job, and text in the "Code128" font
// drawn as bars. The library is loaded at its first use; without it the functions fail with a
// message that names it.
#pragma once

#include "platform/report/Extensions.h"

#include <QString>

namespace Report {

// The library's file in a folder.
QString barvoltFile(const QString& folder);
void installBarcodes(Extensions& extensions, const QString& libraryFile);

} // namespace Report
