// The text a widget paints, read from its painting rather than from the data behind it: each
// piece of text with the rectangle it covers and the clip it was drawn under, in the widget's
// pixels.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QWidget>
#include <memory>
#include <vector>

struct PaintedPiece
{
    QString text;
    QRectF rect;
    QRectF clip;              // null when nothing clips it
    bool rightToLeft = false; // its characters are drawn from right to left
};

class PaintedText : public QPaintDevice
{
public:
    // Paints `widget` (not its children) once and keeps what it drew as text.
    static std::vector<PaintedPiece> of(QWidget& widget)
    {
        PaintedText device(widget.size());
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return std::move(device.m_engine->pieces);
    }

    QPaintEngine* paintEngine() const override { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Shapes and pictures are not looked at (and the engine's own forms of these call one
        // another without end).
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override
        {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QTransform toDevice = painter()->combinedTransform();
            const QRectF covered(at.x(), at.y() - item.ascent(), item.width(),
                                 item.ascent() + item.descent());
            PaintedPiece piece{item.text(), toDevice.mapRect(covered), QRectF(),
                               item.renderFlags().testFlag(QTextItem::RightToLeft)};
            if (painter()->hasClipping())
                piece.clip = toDevice.mapRect(painter()->clipBoundingRect());
            pieces.push_back(std::move(piece));
        }

        std::vector<PaintedPiece> pieces;
    };

    explicit PaintedText(QSize size) : m_size(size), m_engine(std::make_unique<Engine>()) {}

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
