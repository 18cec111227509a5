/*
 * Writes a PDF through a QSaveFile, whose temporary file replaces the target only on commit. If
 * painting raises, commit is never reached and the temporary file is dropped.
 */
#include "platform/report/WholePdf.h"

#include "platform/base/PrivateFile.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

namespace Report {

void writeWholePdf(const QString& path, const QString& title, const QPageLayout& layout,
                   int dotsPerInch, const std::function<void(QPagedPaintDevice&)>& paint)
{
    QSaveFile file(path);
    // Built when called, so errorString() describes the step that has just failed.
    const auto failed = [&] {
        return talvora::Error(QStringLiteral("The PDF file %1 could not be written: %2. Check "
                                             "that its folder exists, that you may write to it "
                                             "and that the disk has room.")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()),
                              OutputFailed);
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    // Comes before the writer exists, so the restriction is asked for before any page content
    // reaches the file.
    PrivateFile::restrict(file);
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Talvora"));
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(layout);
        // The layout and resolution must be set by now, as painting starts on the first page.
        paint(writer);
    }
    // The writer's last bytes go out when it is destroyed; a write that failed on the way makes
    // the commit fail.
    if (!file.commit())
        throw failed();
}

} // namespace Report
