// The view of an image box: the picture zoomed to fit the view (the picture itself is never
// resampled), the rectangle the box shows drawn over it, and the mouse reported in the
// picture's pixels.
#pragma once

#include <QWidget>

class ImageBox;

class ImageBoxView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageBoxView(ImageBox& box, QWidget* parent = nullptr);

    ImageBox& box() const { return m_box; }
    // After any change of the box's picture, levels or rectangle.
    void refresh();
    // Pixels of the view per pixel of the picture; 0 when empty.
    double zoom() const;
    // A point of the view in the picture's pixels (outside the picture too), and back.
    QPoint toPicture(const QPointF& point) const;
    QPointF toView(const QPoint& pixel) const;

signals:
    // The button pressed or let go (the buttons held, for a move); x and y in the picture's
    // pixels.
    void mouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ImageBox& m_box;
};
