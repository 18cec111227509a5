/*
 * Paints the box's picture with its rectangle on top, and passes mouse events on as signals in
 * picture pixels. Painting the frame and reporting the mouse both rest on zoom(), so the two agree
 * on where a pixel lies. The box is held by reference and must outlive the view.
 */
#include "platform/imagebox/ui/ImageBoxView.h"

#include "platform/imagebox/ImageBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ImageBoxView::ImageBoxView(ImageBox& box, QWidget* parent) : QWidget(parent), m_box(box)
{
    setMouseTracking(true);
    // paintEvent() fills the whole area itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageBoxView::refresh()
{
    update();
}

double ImageBoxView::zoom() const
{
    if (m_box.isEmpty())
        return 0;
    return std::min(double(width()) / m_box.width(), double(height()) / m_box.height());
}

QPoint ImageBoxView::toPicture(const QPointF& point) const
{
    const double z = zoom();
    if (z <= 0)
        return point.toPoint();
    // Rounds down and not towards zero: at zoom 0.5, x = -0.25 gives pixel -1, outside the
    // picture, and not 0.
    return QPoint(int(std::floor(point.x() / z)), int(std::floor(point.y() / z)));
}

QPointF ImageBoxView::toView(const QPoint& pixel) const
{
    const double z = zoom();
    return QPointF(pixel.x() * z, pixel.y() * z);
}

void ImageBoxView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QImage shown = m_box.preview(size());
    if (shown.isNull())
        return;
    painter.drawImage(QPoint(0, 0), shown);
    const QRect r = m_box.shownRectangle();
    if (r.isEmpty())
        return;
    // Adds the size because QRect::bottomRight() lies one pixel short of the far edge.
    const QRectF frame(toView(r.topLeft()), toView(r.topLeft() + QPoint(r.width(), r.height())));
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter.drawRect(frame);
    // Black dashes over the white line stay visible on light and dark pictures.
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(frame);
}

void ImageBoxView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->position());
    emit mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageBoxView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->position());
    emit mouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void ImageBoxView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->position());
    emit mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}
