// Painting laid-out pages. Millimetres become device units here, once per item, so that fonts
// keep their point sizes on every device resolution.
#include "platform/report/Document.h"

#include "platform/report/ReportError.h"
#include "platform/report/WholePdf.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace Report {

Document::Document(PageSetup page, QString title, Extensions extensions)
    : m_page(std::move(page)), m_title(std::move(title)), m_extensions(std::move(extensions))
{}

// The returned reference holds only until the next addPage, which may move the pages in memory.
std::vector<PlacedItem>& Document::addPage()
{
    m_pages.emplace_back();
    return m_pages.back();
}

// Equal fonts share one index, which lets paintPage notice a font change by comparing numbers.
// Fonts are only appended, so an index already stored in an item keeps its meaning.
int Document::fontIndex(const QFont& font)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return int(i);
    m_fonts.push_back(font);
    return int(m_fonts.size()) - 1;
}

void Document::paintPage(QPainter& painter, int index) const
{
    // The horizontal resolution serves both directions. At 300 dpi a millimetre is 300 / 25.4 =
    // 11.81 units, so an item 10 mm from the left starts at 118.1.
    const double unit = painter.device()->logicalDpiX() / 25.4;
    auto toDevice = [unit](const QRectF& r) {
        return QRectF(r.x() * unit, r.y() * unit, r.width() * unit, r.height() * unit);
    };
    painter.save();
    int currentFont = -1;
    for (const PlacedItem& item : page(index)) {
        const QRectF rect = toDevice(item.rect);
        switch (item.kind) {
        case PlacedItem::Text: {
            const QFont& font = m_fonts.at(std::size_t(item.font));
            if (m_extensions.hasTextPainters()) {
                if (const TextPainter* hook = m_extensions.textPainter(font.family())) {
                    // The hook may change pen, brush or font; the items after it must not inherit
                    // that.
                    painter.save();
                    (*hook)(painter, rect, item.text, font, item.alignment);
                    painter.restore();
                    // Makes the next plain text set its font again instead of relying on what the
                    // hook left.
                    currentFont = -1;
                    break;
                }
            }
            if (currentFont != item.font) {
                painter.setFont(font);
                currentFont = item.font;
            }
            painter.drawText(rect, int(item.alignment) | Qt::TextSingleLine, item.text);
            break;
        }
        case PlacedItem::Image: {
            // Scaled to fit the frame without distortion, centred in it.
            QSizeF size = QSizeF(item.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            // An image of 200 x 100 in a frame of 50 x 50 units becomes 50 x 25 and starts 12.5
            // units below the frame's top.
            const QRectF target(rect.x() + (rect.width() - size.width()) / 2,
                                rect.y() + (rect.height() - size.height()) / 2, size.width(),
                                size.height());
            painter.drawImage(target, item.image);
            break;
        }
        case PlacedItem::Line:
            // The width is in millimetres like the positions. A width of 0 gives Qt's cosmetic
            // pen, one device pixel wide.
            painter.setPen(QPen(Qt::black, item.lineWidth * unit));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case PlacedItem::Box:
            painter.setPen(QPen(Qt::black, item.lineWidth * unit));
            // Keeps the box an outline, whatever brush the painter arrived with.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            break;
        }
    }
    painter.restore();
}

void Document::print(QPagedPaintDevice& device, const Progress& progress) const
{
    // Set before the painter begins, so that the first page already has the report's paper and
    // margins.
    device.setPageLayout(m_page.pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw talvora::Error(QStringLiteral("The report %1 cannot be printed: the printer or file "
                                            "refused to start. Check that it is ready, or that the "
                                            "file's folder can be written.")
                                 .arg(m_title),
                             OutputFailed);
    for (int i = 0; i < pageCount(); ++i) {
        // Beginning the painter opens the first page, so a report of three pages asks for a new
        // one twice.
        if (i > 0 && !device.newPage())
            throw talvora::Error(QStringLiteral("The report %1 stopped printing at page %2.")
                                     .arg(m_title)
                                     .arg(i + 1),
                                 OutputFailed);
        paintPage(painter, i);
        if (progress)
            progress(i + 1, pageCount());
    }
    if (!painter.end())
        throw talvora::Error(QStringLiteral("The report %1 could not be finished.").arg(m_title),
                             OutputFailed);
}

// The callback refers to this document and to progress without copying them, so it must not be run
// after this call has returned.
void Document::writePdf(const QString& path, const Progress& progress) const
{
    // 300 dpi: text and lines stay vectors at any resolution; only images are placed by it.
    writeWholePdf(path, m_title, m_page.pageLayout(), 300,
                  [&](QPagedPaintDevice& device) { print(device, progress); });
}

QImage Document::pageImage(int index, int dotsPerInch) const
{
    const QPageLayout layout = m_page.pageLayout();
    const QRect full = layout.fullRectPixels(dotsPerInch);
    QImage image(full.size(), QImage::Format_RGB32);
    // paintPage takes its scale from the image's resolution, so this has to be set before
    // painting: 96 dpi gives 96 / 0.0254, rounded to 3780 dots per metre.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRect paint = layout.paintRectPixels(dotsPerInch);
    // A paged device puts the origin at the printable area by itself; an image starts at the
    // sheet's corner and has to be shifted by the margins.
    painter.translate(paint.topLeft());
    paintPage(painter, index);
    return image;
}

} // namespace Report
