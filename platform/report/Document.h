// A report laid out into pages: what stands where on each page, ready to be painted on a
// printer or PDF writer (any QPagedPaintDevice), on an image, or page by page in a preview.
// Positions are millimetres from the top left corner of the page's printable area (inside the
// margins).
#pragma once

#include "platform/report/Extensions.h"
#include "platform/report/PageSetup.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace Report {

struct PlacedItem
{
    enum Kind
    {
        Text,
        Image,
        Line,
        Box
    };
    Kind kind = Text;
    QRectF rect; // Line: from topLeft to bottomRight
    QString text;
    int font = 0; // index into the document's fonts
    Qt::Alignment alignment;
    QImage image;
    double lineWidth = 0;
};

// Called after each page: pages done so far, and all pages (0 while the count is not known).
using Progress = std::function<void(int page, int pageCount)>;

class Document
{
public:
    Document() = default;
    Document(PageSetup page, QString title, Extensions extensions);

    int pageCount() const { return int(m_pages.size()); }
    const PageSetup& pageSetup() const { return m_page; }
    const QString& title() const { return m_title; }
    const std::vector<PlacedItem>& page(int index) const { return m_pages.at(std::size_t(index)); }

    // Paints one page with the painter's origin at the printable area, as a paged device
    // puts it, in the device's own resolution.
    void paintPage(QPainter& painter, int index) const;
    // Sets the device to the report's paper and paints every page; raises OutputFailed when
    // the device cannot be painted on (a PDF file that cannot be written, a printer gone).
    void print(QPagedPaintDevice& device, const Progress& progress = {}) const;
    void writePdf(const QString& path, const Progress& progress = {}) const;
    // The whole sheet, margins included, on white.
    QImage pageImage(int index, int dotsPerInch = 96) const;

    // For the layout.
    std::vector<PlacedItem>& addPage();
    std::vector<PlacedItem>& lastPage() { return m_pages.back(); }
    int fontIndex(const QFont& font);

private:
    PageSetup m_page;
    QString m_title;
    Extensions m_extensions;
    std::vector<QFont> m_fonts;
    std::vector<std::vector<PlacedItem>> m_pages;
};

} // namespace Report
