#include "rotator/compassrose.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace rotator {

CompassRose::CompassRose(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 120); }

void CompassRose::SetHeading(std::optional<double> degrees)
{
    heading_ = degrees;
    update();
}

void CompassRose::SetTarget(std::optional<double> degrees)
{
    target_ = degrees;
    update();
}

void CompassRose::SetReach(std::optional<Reach> reach)
{
    reach_ = reach;
    update();
}

void CompassRose::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 16;
    const QPalette& colours = palette();

    painter.setPen(QPen(colours.color(QPalette::WindowText), 1));
    painter.setBrush(colours.color(QPalette::Base));
    painter.drawEllipse(centre, radius, radius);
    if (reach_ && reach_->span < 360) {
        // Qt's angles run anticlockwise from east, in sixteenths of a degree.
        const double end = reach_->from + reach_->span;
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.color(QPalette::Mid));
        painter.drawPie(circle, int(std::lround((90.0 - end) * 16)), -int(std::lround((360.0 - reach_->span) * 16)));
        painter.restore();
    }

    // Bearings run clockwise from north at the top.
    auto along = [&](double degrees, double length) {
        const double a = qDegreesToRadians(degrees);
        return centre + QPointF(std::sin(a) * length, -std::cos(a) * length);
    };
    for (int d = 0; d < 360; d += 10) {
        const double inner = d % 90 == 0 ? radius - 10 : d % 30 == 0 ? radius - 7 : radius - 4;
        painter.drawLine(along(d, inner), along(d, radius));
    }
    const char* const cardinal[] = {"N", "E", "S", "W"};
    const QFontMetricsF metrics(painter.font());
    for (int i = 0; i < 4; ++i) {
        const QString text = QLatin1String(cardinal[i]);
        const QPointF at = along(i * 90.0, radius + 9);
        const QRectF box(at.x() - 8, at.y() - metrics.height() / 2, 16, metrics.height());
        painter.drawText(box, Qt::AlignCenter, text);
    }

    if (target_) {
        QPen dashed(QColor(200, 40, 40), 2, Qt::DashLine);
        painter.setPen(dashed);
        painter.drawLine(centre, along(*target_, radius - 2));
    }
    if (heading_) {
        // The antenna: a shaft with a head, pointing where the beam points.
        const QColor blue(20, 70, 170);
        painter.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(along(*heading_ + 180, radius * 0.25), along(*heading_, radius - 14));
        QPainterPath head;
        head.moveTo(along(*heading_, radius - 2));
        head.lineTo(along(*heading_ - 5, radius - 18));
        head.lineTo(along(*heading_ + 5, radius - 18));
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawPath(head);
    }
    painter.setBrush(colours.color(QPalette::WindowText));
    painter.drawEllipse(centre, 2.5, 2.5);
}

}  // namespace rotator
