#include "controls/spanbar/SpanbarCursors.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <functional>

namespace {

constexpr int Size = 32;
constexpr int Middle = Size / 2;

// A black shape with a white outline, readable on any background.
QPixmap canvas(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 3));
    draw(p);
    p.setPen(QPen(Qt::black, 1));
    draw(p);
    return pixmap;
}

// Arrows up and down from the edge being dragged, with a bar on the side of the interval's
// other end, so the start and the end edge can be told apart.
QCursor edgeCursor(int barOffset)
{
    const QPixmap pixmap = canvas([&](QPainter& p) {
        p.drawLine(Middle - 8, Middle, Middle + 8, Middle);
        p.drawLine(Middle, Middle - 9, Middle, Middle + 9);
        p.drawPolyline(
            QPolygon({{Middle - 4, Middle - 5}, {Middle, Middle - 9}, {Middle + 4, Middle - 5}}));
        p.drawPolyline(
            QPolygon({{Middle - 4, Middle + 5}, {Middle, Middle + 9}, {Middle + 4, Middle + 5}}));
        p.drawLine(Middle - 8, Middle + barOffset, Middle + 8, Middle + barOffset);
    });
    return QCursor(pixmap, Middle, Middle);
}

} // namespace

QCursor SpanbarCursors::startEdge()
{
    return edgeCursor(12);
}

QCursor SpanbarCursors::endEdge()
{
    return edgeCursor(-12);
}

QCursor SpanbarCursors::removal()
{
    const QPixmap pixmap = canvas([](QPainter& p) {
        p.drawRect(Middle - 9, Middle - 6, 18, 12);
        p.drawLine(Middle - 6, Middle - 10, Middle + 6, Middle + 10);
        p.drawLine(Middle - 6, Middle + 10, Middle + 6, Middle - 10);
    });
    return QCursor(pixmap, Middle, Middle);
}
