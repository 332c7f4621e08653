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


bool MapRenderer::PlaceText(LabelBoard& board, const QRectF& box, const QString& text, const QFont& font,
                            const QColor& colour, bool compass)
{
    if (!board.Place(box))
        return false;
    baseTexts_.push_back({box, text, font, colour, compass});
    return true;
}

void MapRenderer::DrawBaseTexts(QPainter& painter) const
{
    for (const BaseText& t : baseTexts_)
        Label(painter, t.box, t.text, t.font, t.colour);
}

void MapRenderer::DrawRings(QPainter& painter, const MapView& view, bool kilometres, LabelBoard& board)
{
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    QPen pen(kRing);
    pen.setWidthF(1.0);
    pen.setStyle(Qt::DashLine);
    const QFont font = LabelFont(painter.font(), 8, false);
    const QFontMetricsF metrics(font);
    const double unitMetres = kilometres ? 1000.0 : 1000.0 / geo::kMilesPerKm;
    const QString unit = kilometres ? QStringLiteral("km") : QStringLiteral("miles");
    std::vector<double> steps{100, 250, 500, 1000};
    for (double d = 2500; d * unitMetres < projection_.RimRadius(); d += 2500)
        steps.push_back(d);
    for (double d : steps) {
        const double radius = d * unitMetres / view.metresPerPixel;
        if (radius < 6)
            continue;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        // The name sits on its ring, centred on it, where it first finds room
        // from north-north-east round; a ring smaller than its name gets none
        // (the name would cover the smaller rings and the home).
        const QString text = QStringLiteral("%1 %2").arg(d, 0, 'f', 0).arg(unit);
        const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());
        if (radius < size.width())
            continue;
        for (int azimuth = 20; azimuth < 380; azimuth += 10) {
            const double a = azimuth * M_PI / 180;
            const QPointF at(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a));
            const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
            if (frame.adjusted(2, 2, -2, -2).contains(box) && PlaceText(board, box, text, font, kRing.darker(150)))
                break;
        }
    }
}

void MapRenderer::PlaceCompass(const QFont& base, const MapView& view, LabelBoard& board)
{
    static const char* const kNames[] = {"N", "E", "S", "W", "NE", "SE", "SW", "NW"};  // the four first
    static const int kAzimuths[] = {0, 90, 180, 270, 45, 135, 225, 315};
    const QPointF centre = view.ToPixel({0, 0});
    const QRectF frame(0, 0, view.size.width(), view.size.height());
    const QRectF inner = frame.adjusted(14, 12, -14, -12);
    const QFont font = LabelFont(base, 11, true);
    const QFontMetricsF metrics(font);
    const double rim = projection_.RimRadius() / view.metresPerPixel;
    for (int i = 0; i < 8; ++i) {
        const double a = kAzimuths[i] * M_PI / 180;
        const QPointF dir(std::sin(a), -std::cos(a));
        // At the rim when it shows, else where the bearing leaves the picture
        // (kept a little inside it).
        double t = rim + 12;
        const bool onRim = inner.contains(centre + t * dir);
        if (!onRim) {
            if (!frame.contains(centre))
                continue;  // the home is off the picture: the bearings do not start here
            double best = std::numeric_limits<double>::infinity();
            auto exit = [&](double gap, double d) {
                if (std::fabs(d) > 1e-9 && gap / d > 0)
                    best = std::min(best, gap / d);
            };
            exit(inner.right() - centre.x(), dir.x());
            exit(inner.left() - centre.x(), dir.x());
            exit(inner.bottom() - centre.y(), dir.y());
            exit(inner.top() - centre.y(), dir.y());
            t = std::isinf(best) ? 0 : best;
        }
        QPointF at = centre + t * dir;
        at = QPointF(std::clamp(at.x(), inner.left(), inner.right()), std::clamp(at.y(), inner.top(), inner.bottom()));
        const QString text = QString::fromLatin1(kNames[i]);
        const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());
        // Along the edge the letter meets (or round the rim) step by step
        // away from the spot until it is free.
        const QPointF along = onRim ? QPointF(-dir.y(), dir.x())
                              : (std::fabs(at.x() - inner.left()) < 1 || std::fabs(at.x() - inner.right()) < 1)
                                  ? QPointF(0, 1)
                                  : QPointF(1, 0);
        // First on towards where the bearing points along it, then back the other way.
        const double step = 0.6 * std::max(size.width(), size.height());
        const double toward = QPointF::dotProduct(dir, along) >= 0 ? 1 : -1;
        const QRectF room = frame.adjusted(2, 2, -2, -2);
        for (int k = 0; k <= 40; ++k) {
            const double shift = (k <= 20 ? k : 20 - k) * toward * step;
            QRectF box(at + shift * along - QPointF(size.width() / 2, size.height() / 2), size);
            // Pushed inside the picture whole (a letter by a side is half outside).
            box.moveLeft(std::clamp(box.left(), room.left(), room.right() - box.width()));
            box.moveTop(std::clamp(box.top(), room.top(), room.bottom() - box.height()));
            if (PlaceText(board, box, text, font, QColor(40, 40, 40), true))
                break;
        }
    }
}

}  // namespace map
