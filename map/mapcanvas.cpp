#include "map/mapcanvas.h"

#include "geo/geodesy.h"
#include "geo/locator.h"
#include "platform/dragdata.h"
#include "platform/dragstart.h"
#include "platform/numtext.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace map {

namespace {
constexpr double kWheelStep = 1.25;  // per notch
constexpr double kKeyPanFraction = 0.125;
}  // namespace

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 160);
    view_.size = size();
}

void MapCanvas::SetRenderer(MapRenderer* renderer)
{
    renderer_ = renderer;
    Changed();
}

void MapCanvas::SetOverlays(Overlays overlays)
{
    const bool unitChanged = overlays.kilometres != overlays_.kilometres;
    // The legend's rows: the base's names keep off its box.
    auto legend = [](const Overlays& o) {
        return o.legend ? std::array<bool, 4>{true, o.antenna.has_value(), !o.track.empty(), o.sun.has_value()}
                        : std::array<bool, 4>{};
    };
    if (unitChanged || legend(overlays) != legend(overlays_))
        baseValid_ = false;  // the rings' labels change, or the names make room for the legend
    if (renderer_) {
        const std::array<bool, 4> rows = legend(overlays);
        renderer_->SetLegend(rows[0], rows[1], rows[2], rows[3]);
    }
    overlays_ = std::move(overlays);
    update();
    // The status line names the unit too: say it again in the new one.
    if (unitChanged && pointer_)
        emit Hovered(Describe(*pointer_));
}

void MapCanvas::Changed()
{
    baseValid_ = false;
    update();
}

void MapCanvas::SetMetresPerPixel(double metresPerPixel)
{
    view_.metresPerPixel =
        std::clamp(metresPerPixel, ClosestMetresPerPixel(view_.size), WidestMetresPerPixel(view_.size));
    Changed();
}

void MapCanvas::ShowWholeEarth()
{
    view_.middle = {};
    SetMetresPerPixel(WidestMetresPerPixel(view_.size));
}

void MapCanvas::CentreChanged()
{
    view_.middle = {};
    Changed();
}

void MapCanvas::ZoomAt(const QPointF& pixel, double factor)
{
    const Projected under = view_.FromPixel(pixel);
    view_.metresPerPixel = std::clamp(view_.metresPerPixel / factor, ClosestMetresPerPixel(view_.size),
                                      WidestMetresPerPixel(view_.size));
    view_.middle = {under.x - (pixel.x() - view_.size.width() / 2.0) * view_.metresPerPixel,
                    under.y + (pixel.y() - view_.size.height() / 2.0) * view_.metresPerPixel};
    PanBy({});  // keeps the middle on the Earth
}

QPointF MapCanvas::ZoomPoint() const
{
    if (pointer_ && rect().contains(pointer_->toPoint()))
        return *pointer_;
    return {width() / 2.0, height() / 2.0};
}

void MapCanvas::leaveEvent(QEvent* event)
{
    pointer_.reset();
    QWidget::leaveEvent(event);
}

void MapCanvas::PanBy(const QPointF& pixels)
{
    Projected m{view_.middle.x - pixels.x() * view_.metresPerPixel, view_.middle.y + pixels.y() * view_.metresPerPixel};
    const double rim = renderer_ ? renderer_->Proj().RimRadius() : 2.0e7;
    const double r = std::hypot(m.x, m.y);
    if (r > rim) {
        m.x *= rim / r;
        m.y *= rim / r;
    }
    view_.middle = m;
    Changed();
}

std::optional<GeoPoint> MapCanvas::PointAt(const QPointF& pixel) const
{
    if (!renderer_)
        return std::nullopt;
    GeoPoint p;
    if (!renderer_->Proj().Reverse(view_.FromPixel(pixel), p.latitude, p.longitude))
        return std::nullopt;
    return p;
}

QString MapCanvas::Describe(const QPointF& pixel) const
{
    const std::optional<GeoPoint> p = PointAt(pixel);
    if (!p)
        return {};
    const FromCentre m = renderer_->Measure(*p);
    const double distance = overlays_.kilometres ? m.km : m.km * geo::kMilesPerKm;
    return QStringLiteral("%1   %2, %3   %4 %5  at %6°")
        .arg(QString::fromStdString(geo::LatLonToGrid(p->latitude, p->longitude)),
             platform::FloatToFixed(p->latitude, 4), platform::FloatToFixed(p->longitude, 4),
             platform::FloatToFixed(distance, 1), overlays_.kilometres ? QStringLiteral("km") : QStringLiteral("miles"),
             AzimuthText(m.azimuth));
}

QImage MapCanvas::Picture()
{
    if (!renderer_)
        return {};
    return renderer_->Render(view_, overlays_);
}

void MapCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!renderer_) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    if (!baseValid_ || base_.size() != view_.size) {
        base_ = renderer_->RenderBase(view_, overlays_.kilometres);
        baseValid_ = true;
    }
    painter.drawImage(0, 0, base_);
    renderer_->PaintOverlays(painter, view_, overlays_);
    // A dark palette darkens the map on screen too: the picture inverted,
    // then tinted by the palette's text colour (red at night). Saved images
    // and printouts are drawn apart from this and keep their colours.
    if (palette().color(QPalette::Window).lightness() < 96) {
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(rect(), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(rect(), palette().color(QPalette::WindowText));
    }
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_.size = size();
    SetMetresPerPixel(view_.metresPerPixel);
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    gesture_ = Gesture::Pressed;
    pressAt_ = event->position();
    pressMiddle_ = view_.middle;
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    pointer_ = at;
    if (gesture_ == Gesture::Pressed && (event->buttons() & Qt::LeftButton)) {
        const QPointF d = at - pressAt_;
        if (std::max(std::fabs(d.x()), std::fabs(d.y())) >= platform::DragStarter::kThreshold) {
            if (event->modifiers() & Qt::ControlModifier) {
                gesture_ = Gesture::None;
                StartDrag(pressAt_);
                return;
            }
            gesture_ = Gesture::Panning;
        }
    }
    if (gesture_ == Gesture::Panning) {
        view_.middle = pressMiddle_;
        PanBy(at - pressAt_);
    }
    emit Hovered(Describe(at));
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const Gesture gesture = gesture_;
    gesture_ = Gesture::None;
    if (gesture != Gesture::Pressed)
        return;
    if (const std::optional<GeoPoint> p = PointAt(event->position()))
        emit Picked(QString::fromStdString(geo::LatLonToGrid(p->latitude, p->longitude)));
}

void MapCanvas::StartDrag(const QPointF& from)
{
    const std::optional<GeoPoint> p = PointAt(from);
    if (!p)
        return;
    platform::DraggedPoint point{QString::fromStdString(geo::LatLonToGrid(p->latitude, p->longitude)),
                                 platform::FloatToFixed(p->latitude, 6), platform::FloatToFixed(p->longitude, 6)};
    auto* drag = new QDrag(this);
    drag->setMimeData(new platform::DragData(this, point));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        ZoomAt(event->position(), std::pow(kWheelStep, notches));
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    const double dx = width() * kKeyPanFraction, dy = height() * kKeyPanFraction;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomAt(ZoomPoint(), 2.0);
        break;
    case Qt::Key_Minus:
        ZoomAt(ZoomPoint(), 0.5);
        break;
    case Qt::Key_Left:
        PanBy({dx, 0});
        break;
    case Qt::Key_Right:
        PanBy({-dx, 0});
        break;
    case Qt::Key_Up:
        PanBy({0, dy});
        break;
    case Qt::Key_Down:
        PanBy({0, -dy});
        break;
    case Qt::Key_Home:
        ShowWholeEarth();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace map
