#pragma once
// The map's drawing surface: keeps the view (scale and the point at the
// middle), the cached base picture, and turns the pointer into zoom, pan,
// hover, pick and drag.
#include "map/maprender.h"

#include <QWidget>

#include <optional>

namespace map {

class MapCanvas : public QWidget {
    Q_OBJECT

public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void SetRenderer(MapRenderer* renderer);
    void SetOverlays(Overlays overlays);
    const Overlays& CurrentOverlays() const { return overlays_; }

    const MapView& View() const { return view_; }
    void SetMetresPerPixel(double metresPerPixel);
    // Back to the whole Earth around the centre.
    void ShowWholeEarth();
    // Scales by `factor` (above 1 zooms in) keeping the point at `pixel` in place.
    void ZoomAt(const QPointF& pixel, double factor);
    // Where "+" and "-" zoom about: the pointer when it is over the map, else the middle.
    QPointF ZoomPoint() const;
    void PanBy(const QPointF& pixels);
    // The centre moved: the picture is stale, the view goes back to it.
    void CentreChanged();
    // The outlines changed: the same view drawn again.
    void Redraw() { Changed(); }

    std::optional<GeoPoint> PointAt(const QPointF& pixel) const;
    // "EM13NA  33.0208, -96.8750  123.4 km  45.0°" for the status line.
    QString Describe(const QPointF& pixel) const;
    // The view as a picture, overlays included.
    QImage Picture();

signals:
    void Hovered(const QString& text);
    void Picked(const QString& locator);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Changed();
    void StartDrag(const QPointF& from);

    MapRenderer* renderer_ = nullptr;
    MapView view_;
    Overlays overlays_;
    QImage base_;
    bool baseValid_ = false;

    enum class Gesture { None, Pressed, Panning };
    Gesture gesture_ = Gesture::None;
    QPointF pressAt_;
    Projected pressMiddle_;
    std::optional<QPointF> pointer_;  // over the map, where it was last seen
};

}  // namespace map
