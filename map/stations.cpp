#include "map/renderrooms.h"

#include <QFontMetricsF>

#include <cstring>
#include <thread>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace map {

using namespace room;

const std::vector<Projected>& MapRenderer::ProjectedStations(const std::vector<MapStation>& stations) const
{
    bool same = stationsValid_ && stationsFrom_.size() == stations.size();
    // Whether each has a call to show is read on the same pass, while its
    // entry is in the cache anyway.
    hasCall_.resize(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const MapStation& s = stations[i];
        hasCall_[i] = !s.call.isEmpty();
        same = same && SamePoint(stationsFrom_[i], s.at);
    }
    if (!same) {
        stationsFrom_.resize(stations.size());
        stationsAt_.resize(stations.size());
        // Once per centre; a big table is shared between two threads.
        auto project = [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                stationsFrom_[i] = stations[i].at;
                stationsAt_[i] = projection_.Forward(stations[i].at.latitude, stations[i].at.longitude);
            }
        };
        const std::size_t half = stations.size() / 2;
        if (stations.size() >= 20000 && std::thread::hardware_concurrency() > 1) {
            std::thread other(project, half, stations.size());
            project(0, half);
            other.join();
        } else {
            project(0, stations.size());
        }
        // Morton order on a 65,536-square grid over the disc.
        const double rim = projection_.RimRadius();
        auto spread = [](std::uint32_t v) {
            std::uint64_t x = v;
            x = (x | x << 16) & 0x0000ffff0000ffffULL;
            x = (x | x << 8) & 0x00ff00ff00ff00ffULL;
            x = (x | x << 4) & 0x0f0f0f0f0f0f0f0fULL;
            x = (x | x << 2) & 0x3333333333333333ULL;
            return (x | x << 1) & 0x5555555555555555ULL;
        };
        auto cell = [&](double v) { return std::uint32_t(std::clamp((v + rim) / (2 * rim) * 65535.0, 0.0, 65535.0)); };
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(stationsAt_.size());
        for (std::size_t i = 0; i < stationsAt_.size(); ++i)
            keyed[i] = {spread(cell(stationsAt_[i].x)) | spread(cell(stationsAt_[i].y)) << 1, std::uint32_t(i)};
        std::sort(keyed.begin(), keyed.end());
        dotsAt_.resize(stationsAt_.size());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            dotsAt_[i] = stationsAt_[keyed[i].second];
        stationsValid_ = true;
    }
    return stationsAt_;
}

void MapRenderer::LayOut(const MapView& view, const std::vector<MapStation>& stations, const QFont& font,
                         const std::vector<QRectF>& taken, StationLayout& out) const
{
    const std::vector<Projected>& at = ProjectedStations(stations);
    out.dots.clear();
    out.labels.clear();
    const QFontMetricsF metrics(font);
    // Label widths are measured once per station, call and font, not per frame.
    const int fontKey = font.pixelSize() * 2 + (font.bold() ? 1 : 0);
    if (labelFont_ != fontKey || labelWidths_.size() != stations.size()) {
        labelWidths_.assign(stations.size(), 0.0f);
        labelCalls_.assign(stations.size(), QString());
        labelFont_ = fontKey;
    }
    // Calls are mostly letters, digits and "/": their widths add up from
    // each character's advance, which is far quicker than laying the text out.
    struct Advances {
        const QFontMetricsF& metrics;
        std::array<float, 128> ascii;
        double Width(const QString& text)
        {
            double sum = 0;
            for (QChar c : text) {
                if (c.unicode() >= 128)
                    return metrics.horizontalAdvance(text);
                float& a = ascii[c.unicode()];
                if (a < 0)
                    a = float(metrics.horizontalAdvance(c));
                sum += a;
            }
            return sum;
        }
    } advances{metrics, {}};
    advances.ascii.fill(-1.0f);
    const double w = view.size.width(), h = view.size.height();
    const QRectF frame(0, 0, w, h);
    LabelBoard board(view.size);
    for (const QRectF& t : taken)
        board.Take(t);
    // Labels are thinned by a coarse screen grid first: one try per cell,
    // so a crowd costs no more than a sparse map.
    const double cellW = 48, cellH = metrics.height();
    const int cols = int(w / cellW) + 2, rows = int(h / cellH) + 2;
    std::vector<char> tried(std::size_t(cols * rows), 0);
    const double scale = 1.0 / view.metresPerPixel;
    const double ox = w / 2.0 - view.middle.x * scale, oy = h / 2.0 + view.middle.y * scale;
    // The cells stay on the map as it pans, so the same stations keep their labels.
    const double gridX = std::fmod(ox, cellW) - (std::fmod(ox, cellW) > 0 ? cellW : 0);
    const double gridY = std::fmod(oy, cellH) - (std::fmod(oy, cellH) > 0 ? cellH : 0);
    const double height = metrics.height();
    const double perCellW = 1 / cellW, perCellH = 1 / cellH;
    for (const Projected& p : dotsAt_) {
        const double x = ox + p.x * scale, y = oy - p.y * scale;
        if (x > -4 && y > -4 && x < w + 4 && y < h + 4)
            out.dots.emplace_back(x, y);
    }
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double x = ox + at[i].x * scale, y = oy - at[i].y * scale;
        if (x < 0 || y < 0 || x >= w || y >= h || !hasCall_[i])
            continue;
        char& cell = tried[std::size_t(int((y - gridY) * perCellH) * cols + int((x - gridX) * perCellW))];
        if (cell)
            continue;
        cell = 1;
        float& width = labelWidths_[i];
        if (labelCalls_[i] != stations[i].call) {  // new, or the call was edited
            labelCalls_[i] = stations[i].call;
            width = float(advances.Width(stations[i].call));
        }
        // Right of the dot first, then left, then above and below it.
        const double wide = width + 2;
        const QPointF spots[] = {{x + 5, y - height / 2}, {x - 5 - wide, y - height / 2}, {x + 3, y - 3 - height},
                                 {x + 3, y + 3},          {x - 3 - wide, y - 3 - height}, {x - 3 - wide, y + 3},
                                 {x - wide / 2, y - 5 - height}, {x - wide / 2, y + 5}};
        for (const QPointF& spot : spots) {
            const QRectF box(spot, QSizeF(wide, height));
            if (frame.contains(box) && board.Place(box)) {
                out.labels.emplace_back(i, box);
                break;
            }
        }
    }
}

std::vector<MapRenderer::Placed> MapRenderer::PlaceStations(const MapView& view, const std::vector<MapStation>& stations,
                                                            const QFont& font, const std::vector<QRectF>& taken) const
{
    StationLayout layout;
    LayOut(view, stations, font, taken, layout);
    const std::vector<Projected>& at = stationsAt_;
    std::vector<Placed> placed(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i)
        placed[i].dot = view.ToPixel(at[i]);
    for (const auto& [i, box] : layout.labels)
        placed[i].label = box;
    return placed;
}

void MapRenderer::StampDots(QPainter& painter, const MapView& view, const std::vector<QPointF>& dots) const
{
    // A dot of radius 3 as 7 rows of 8 bytes (the eighth always 0), so a row
    // is stamped with one 8-byte maximum.
    static const std::array<std::uint8_t, 56> kDot = [] {
        std::array<std::uint8_t, 56> alpha{};
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        inside += std::hypot(x - 3 + (sx + 0.5) / 4 - 0.5, y - 3 + (sy + 0.5) / 4 - 0.5) <= 3.0;
                alpha[std::size_t(y * 8 + x)] = std::uint8_t(inside * 255 / 16);
            }
        return alpha;
    }();
    // Coverage first (the most of any dot at each pixel), then one pass over
    // the part the dots reach turns it into their colour. The buffers are
    // kept: a frame neither allocates nor clears a whole picture.
    const int w = view.size.width(), h = view.size.height();
    // A new shape of the same area (1000 x 800 turned to 800 x 1000) needs a new layer too.
    if (cover_.size() != std::size_t(w * h) || dots_.size() != view.size) {
        cover_.assign(std::size_t(w * h), 0);
        dots_ = QImage(view.size, QImage::Format_ARGB32_Premultiplied);
    }
    int left = w, right = -1, top = h, bottom = -1;
    for (const QPointF& d : dots) {
        // Dots lie beyond -4: adding 8 makes truncation round.
        const int cx = int(d.x() + 8.5) - 8, cy = int(d.y() + 8.5) - 8;
        if (cx >= 0 && cy >= 0 && cx < w && cy < h && cover_[std::size_t(cy * w + cx)] == 255)
            continue;  // a dot is there already
        const int x0 = std::max(0, cx - 3), x1 = std::min(w - 1, cx + 3);
        const int y0 = std::max(0, cy - 3), y1 = std::min(h - 1, cy + 3);
        if (x0 > x1 || y0 > y1)
            continue;
        left = std::min(left, x0), right = std::max(right, x1), top = std::min(top, y0), bottom = std::max(bottom, y1);
#ifdef __SSE2__
        if (cx - 3 >= 0 && cx + 4 < w && cy - 3 >= 0 && cy + 3 < h) {
            std::uint8_t* row = cover_.data() + std::size_t((cy - 3) * w + cx - 3);
            for (int k = 0; k < 7; ++k, row += w) {
                const __m128i spot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kDot.data() + 8 * k));
                const __m128i now = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_max_epu8(now, spot));
            }
            continue;
        }
#endif
        for (int y = y0; y <= y1; ++y) {
            std::uint8_t* row = cover_.data() + std::size_t(y * w);
            const std::uint8_t* spot = kDot.data() + std::size_t((y - cy + 3) * 8 - cx + 3);
            for (int x = x0; x <= x1; ++x)
                row[x] = std::max(row[x], spot[x]);
        }
    }
    if (right < left)
        return;
    static const std::array<QRgb, 256> kShade = [] {
        std::array<QRgb, 256> shade{};
        for (unsigned a = 0; a < 256; ++a)
            shade[a] = qRgba(int(unsigned(kStation.red()) * a / 255), int(unsigned(kStation.green()) * a / 255),
                             int(unsigned(kStation.blue()) * a / 255), int(a));
        return shade;
    }();
    for (int y = top; y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(dots_.scanLine(y));
        std::uint8_t* row = cover_.data() + std::size_t(y * w);
        int x = left;
        // Eight empty pixels at a time where no dot reaches.
        for (; x + 8 <= right + 1; x += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, row + x, 8);
            if (eight == 0) {
                std::fill(line + x, line + x + 8, QRgb(0));
                continue;
            }
            for (int k = x; k < x + 8; ++k)
                line[k] = kShade[row[k]];
            std::memset(row + x, 0, 8);
        }
        for (; x <= right; ++x) {
            line[x] = kShade[row[x]];
            row[x] = 0;
        }
    }
    const QRect part(left, top, right - left + 1, bottom - top + 1);
    painter.drawImage(part.topLeft(), dots_, part);
}

}  // namespace map
