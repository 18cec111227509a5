// A PDF file written whole or not at all: the pages go into a file beside it that takes its place
// only when every byte is on disk, so a full disk or a failed page leaves the file that was there
// and nothing half-made.
#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace Report {

// Paints through `paint` onto a PDF writer of that layout and resolution, then puts the file in
// place. Raises OutputFailed naming the file when it cannot be written; an error `paint` raises
// leaves the file as it was and goes on to the caller.
void writeWholePdf(const QString& path, const QString& title, const QPageLayout& layout,
                   int dotsPerInch, const std::function<void(QPagedPaintDevice&)>& paint);

} // namespace Report
