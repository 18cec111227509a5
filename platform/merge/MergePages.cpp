#include "platform/merge/MergePages.h"

#include "platform/merge/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace Merge {

namespace {

// A header or footer laid out across the page: its height, at most a third of the page, so that
// the body keeps room however long a template's header is.
qreal mergePagePartHeight(QTextDocument* part, QPaintDevice& device, const QRectF& page)
{
    if (!part)
        return 0;
    part->documentLayout()->setPaintDevice(&device);
    part->setPageSize(QSizeF(page.width(), page.height()));
    return qMin(part->size().height(), page.height() / 3);
}

void mergePaintPart(QPainter& painter, QTextDocument* part, qreal top, qreal width, qreal height)
{
    if (!part)
        return;
    painter.save();
    painter.translate(0, top);
    part->drawContents(&painter, QRectF(0, 0, width, height));
    painter.restore();
}

} // namespace

bool paintCopies(QPainter& painter, QPagedPaintDevice& device,
                 const std::vector<std::unique_ptr<QTextDocument>>& copies)
{
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    bool first = true;
    for (const std::unique_ptr<QTextDocument>& document : copies) {
        // The body's room is the same on every page of a copy: below the taller header and
        // above the taller footer of its first and other pages.
        qreal headerRoom = 0;
        qreal footerRoom = 0;
        for (int p : {0, 1}) {
            headerRoom =
                qMax(headerRoom, mergePagePartHeight(rtfPagePart(*document, RtfPagePart::Header, p),
                                                     device, page));
            footerRoom =
                qMax(footerRoom, mergePagePartHeight(rtfPagePart(*document, RtfPagePart::Footer, p),
                                                     device, page));
        }
        const QSizeF body(page.width(), page.height() - headerRoom - footerRoom);
        document->documentLayout()->setPaintDevice(&device);
        document->setPageSize(body);
        for (int p = 0; p < document->pageCount(); ++p) {
            if (!first && !device.newPage())
                return false;
            first = false;
            QTextDocument* header = rtfPagePart(*document, RtfPagePart::Header, p);
            mergePaintPart(painter, header, 0, page.width(), headerRoom);
            painter.save();
            painter.translate(0, headerRoom - p * body.height());
            document->drawContents(&painter,
                                   QRectF(0, p * body.height(), body.width(), body.height()));
            painter.restore();
            QTextDocument* footer = rtfPagePart(*document, RtfPagePart::Footer, p);
            if (footer)
                mergePaintPart(painter, footer,
                               page.height() - mergePagePartHeight(footer, device, page),
                               page.width(), footerRoom);
        }
    }
    return true;
}

} // namespace Merge
