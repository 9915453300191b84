#pragma once
// The text a widget paints: every text item that reaches the paint engine, from labels, item
// delegates and styles alike, in the order it is drawn.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <climits>

class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList texts;
    // Where each text item lies on the device: from its start to its advance, a line's height.
    QList<QRectF> boxes;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            _transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        texts << item.text();
        boxes << _transform.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform _transform;
};

class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QSize size) : _size(size) {}
    QPaintEngine* paintEngine() const override { return &_engine; }
    QStringList texts() const { return _engine.texts; }
    QList<QRectF> boxes() const { return _engine.boxes; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;  // the resolutions
        }
    }

private:
    QSize _size;
    mutable TextRecorder _engine;
};

// What `widget` and its children paint, rendered whole at its size.
inline QStringList paintedTexts(QWidget* widget)
{
    TextDevice device(widget->size());
    widget->render(&device);
    return device.texts();
}

// Where `widget` (with its children) paints text, in its own coordinates.
inline QList<QRectF> paintedTextBoxes(QWidget* widget)
{
    TextDevice device(widget->size());
    widget->render(&device);
    return device.boxes();
}
