#include "map/renderrooms.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSet>

namespace map {

using namespace room;

namespace room {

QFont LabelFont(const QFont& base, double points, bool bold)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(points * 96 / 72))));
    font.setBold(bold);
    return font;
}

}  // namespace room

namespace {

// Text with a light edge round every letter, readable on dots and lines;
// the letters stay text (a printout can be searched).
void HaloText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    const QPointF baseline(box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2,
                           box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent());
    QPainterPath path;
    path.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, QPen(kHalo, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(baseline, text);
    painter.restore();
}

// HaloText's look as pictures with two pixels to spare round each box: the
// letters of all of them drawn with one painter into one mask, each halo
// grown from it by 1.5 pixels. Much quicker than stroking the letters'
// outlines, which a crowded map would pay for on every new zoom.
struct SpriteJob {
    QSizeF box;
    QString text;
    QImage* out;
};

void HaloSprites(const std::vector<SpriteJob>& jobs, const QFont& font, const QColor& colour)
{
    if (jobs.empty())
        return;
    // Each sprite's place in the mask has two more pixels round it, so the
    // halo never reads outside it.
    constexpr int kPad = 2, kMaskWidth = 1024;
    std::vector<QPoint> at(jobs.size());
    int x = 0, y = 0, rowHeight = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const QSize cell = (jobs[i].box + QSizeF(4 + 2 * kPad, 4 + 2 * kPad)).toSize();
        if (x > 0 && x + cell.width() > kMaskWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        at[i] = QPoint(x + kPad, y + kPad);
        x += cell.width();
        rowHeight = std::max(rowHeight, cell.height());
    }
    QImage mask(std::max(kMaskWidth, x), y + rowHeight, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        const QFontMetricsF metrics(font);
        QPainter p(&mask);
        p.setFont(font);
        p.setPen(Qt::white);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const QSizeF& box = jobs[i].box;
            p.drawText(QPointF(at[i].x() + 2 + (box.width() - metrics.horizontalAdvance(jobs[i].text)) / 2,
                               at[i].y() + 2 + (box.height() - metrics.height()) / 2 + metrics.ascent()),
                       jobs[i].text);
        }
    }
    const unsigned red = unsigned(colour.red()), green = unsigned(colour.green()), blue = unsigned(colour.blue());
    const unsigned haloAlpha = unsigned(kHalo.alpha());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const QSize size = (jobs[i].box + QSizeF(4, 4)).toSize();
        QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
        for (int sy = 0; sy < size.height(); ++sy) {
            auto* out = reinterpret_cast<QRgb*>(sprite.scanLine(sy));
            const int my = at[i].y() + sy;
            const QRgb* rows[5];
            for (int d = -2; d <= 2; ++d)
                rows[d + 2] = reinterpret_cast<const QRgb*>(mask.constScanLine(my + d)) + at[i].x();
            for (int sx = 0; sx < size.width(); ++sx) {
                // A disc of 1.5 pixels: the eight neighbours and two steps along
                // the axes at half; a letter's soft edge counts double, as the
                // stroke round its outline would cover that pixel in full.
                unsigned grown = 0;
                for (int dy = 1; dy <= 3; ++dy)
                    grown = std::max({grown, unsigned(qAlpha(rows[dy][sx - 1])), unsigned(qAlpha(rows[dy][sx])),
                                      unsigned(qAlpha(rows[dy][sx + 1]))});
                grown = std::min(255u, 2 * grown);
                grown = std::max({grown, unsigned(qAlpha(rows[2][sx - 2])) / 2, unsigned(qAlpha(rows[2][sx + 2])) / 2,
                                  unsigned(qAlpha(rows[0][sx])) / 2, unsigned(qAlpha(rows[4][sx])) / 2});
                const unsigned t = unsigned(qAlpha(rows[2][sx]));
                const unsigned halo = grown * haloAlpha / 255 * (255 - t) / 255;
                out[sx] = qRgba(int((red * t + 255 * halo) / 255), int((green * t + 255 * halo) / 255),
                                int((blue * t + 255 * halo) / 255), int(t + halo));
            }
        }
        *jobs[i].out = std::move(sprite);
    }
}

}  // namespace

void MapRenderer::Label(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                        const QColor& colour) const
{
    if (!(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
          painter.transform().isIdentity())) {
        HaloText(painter, box, text, font, colour);
        return;
    }
    painter.drawImage(QPointF(std::round(box.left()) - 2, std::round(box.top()) - 2), Sprite(box.size(), text, font, colour));
}

namespace {

QString SpriteKey(const QSizeF& box, const QString& text, const QFont& font, const QColor& colour)
{
    QString key = text;
    key += QChar(0);
    key += QChar(char16_t(font.pixelSize() * 2 + (font.bold() ? 1 : 0)));
    key += QChar(char16_t(colour.rgb() & 0xffff));
    key += QChar(char16_t(colour.rgb() >> 16));
    key += QChar(char16_t(std::lround(box.width() * 4)));
    return key;
}

}  // namespace

const QImage& MapRenderer::Sprite(const QSizeF& box, const QString& text, const QFont& font, const QColor& colour) const
{
    // On the screen a name with its halo is drawn once and kept for the
    // next pictures: a pan shows mostly the same names.
    if (labelSprites_.size() > 6000)
        labelSprites_.clear();
    QImage& sprite = labelSprites_[SpriteKey(box, text, font, colour)];
    if (sprite.isNull())
        HaloSprites({{box, text, &sprite}}, font, colour);
    return sprite;
}

void MapRenderer::MakeSprites(const std::vector<std::pair<QSizeF, QString>>& labels, const QFont& font,
                              const QColor& colour) const
{
    if (labelSprites_.size() + labels.size() > 6000)
        labelSprites_.clear();
    std::vector<SpriteJob> jobs;
    std::vector<QString> keys;
    QSet<QString> queued;  // the same name twice is drawn once
    for (const auto& [box, text] : labels) {
        QString key = SpriteKey(box, text, font, colour);
        if (labelSprites_.contains(key) || queued.contains(key))
            continue;
        queued.insert(key);
        keys.push_back(std::move(key));
        jobs.push_back({box, text, nullptr});
    }
    // Made aside and stored after: storing moves the hash's entries.
    std::vector<QImage> made(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        jobs[i].out = &made[i];
    HaloSprites(jobs, font, colour);
    for (std::size_t i = 0; i < jobs.size(); ++i)
        labelSprites_.insert(keys[i], std::move(made[i]));
}


void MapRenderer::DrawRings(QPainter& painter, const MapView& view, bool kilometres, LabelBoard& board) const
{
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    QPen pen(kRing);
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    const QFont font = LabelFont(painter.font(), 8, false);
    const QFontMetricsF metrics(font);
    const double unitMetres = kilometres ? 1000.0 : 1000.0 / kMilesPerKm;
    const QString unit = kilometres ? QStringLiteral("km") : QStringLiteral("miles");
    std::vector<double> steps{100, 250, 500, 1000};
    for (double d = 2500; d * unitMetres < projection_.RimRadius(); d += 2500)
        steps.push_back(d);
    std::vector<std::pair<QRectF, QString>> labels;
    for (double d : steps) {
        const double radius = d * unitMetres / view.metresPerPixel;
        if (radius < 6)
            continue;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        // The label where the ring first shows, from north round to the
        // east, where it meets no other label; else none.
        const QString text = QStringLiteral("%1 %2").arg(d, 0, 'f', 0).arg(unit);
        const QSizeF size(metrics.horizontalAdvance(text) + 2, metrics.height());
        for (int azimuth = 20; azimuth < 380; azimuth += 15) {
            const double a = azimuth * M_PI / 180;
            const QPointF at(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a));
            const QRectF box(at + QPointF(3, -3 - size.height()), size);
            if (frame.adjusted(2, 2, -2, -2).contains(box) && board.Place(box)) {
                labels.emplace_back(box, text);
                break;
            }
        }
    }
    for (const auto& [box, text] : labels)
        Label(painter, box, text, font, kRing.darker(150));
}


void MapRenderer::DrawCompass(QPainter& painter, const MapView& view) const
{
    static const char* const kNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF inner = QRectF(0, 0, view.size.width(), view.size.height()).adjusted(14, 12, -14, -12);
    const QFont font = LabelFont(painter.font(), 11, true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    const QFontMetricsF metrics(font);
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45 * M_PI / 180;
        const QPointF dir(std::sin(a), -std::cos(a));
        // At the rim when it shows, else where the bearing leaves the picture.
        double t = rim + 12;
        if (!inner.contains(centre + t * dir)) {
            if (!inner.contains(centre))
                return;  // the centre is off the picture: the bearings do not start here
            double best = std::numeric_limits<double>::infinity();
            if (dir.x() > 1e-9) best = std::min(best, (inner.right() - centre.x()) / dir.x());
            if (dir.x() < -1e-9) best = std::min(best, (inner.left() - centre.x()) / dir.x());
            if (dir.y() > 1e-9) best = std::min(best, (inner.bottom() - centre.y()) / dir.y());
            if (dir.y() < -1e-9) best = std::min(best, (inner.top() - centre.y()) / dir.y());
            t = best;
        }
        const QPointF at = centre + t * dir;
        const QString text = QString::fromLatin1(kNames[i]);
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(at.x() - w / 2, at.y() - metrics.height() / 2, w, metrics.height()), Qt::AlignCenter,
                         text);
    }
}

}  // namespace map
