#pragma once
// What the renderer's rooms share: colours, the layer kinds, the outline
// layers, the label board and the halo pictures. Only map/'s drawing files
// include it; the rest of the program sees MapRenderer alone.
//   landwater.cpp  the data, the outline layers, land and water, the antipode's clipping
//   labels.cpp     the label board's pictures, the rings and the compass
//   stations.cpp   stations projected, laid out and stamped
//   overlays.cpp   the path, the route and the home over the base
//   maprender.cpp  the base picture: grid, and what goes on it in which order
#include "geo/geodesy.h"
#include "map/maprender.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace map {

namespace room {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
// Land is clipped to a circle this far (metres) inside the rim.
inline constexpr double kRimGap = 1000;
// Steps longer than this (metres) in the plane get points between them; what
// is still longer afterwards passes the antipode.
inline constexpr double kLongStep = 100e3;
inline constexpr double kJumpStep = 4 * kLongStep;

// Layer kinds; each has one projected cache per detail level.
enum Kind { kShores, kBorders, kCountries, kStates, kFields, kSquares, kAreas, kKinds = kAreas + kShoreHierarchy };
inline constexpr int kLevels = int(kShoreResolutions.size());
// How far the country and state rings are thinned at each detail level, in degrees.
inline constexpr std::array<float, kLevels> kDcwTolerance{0.1f, 0.02f, 0.005f, 0.002f, 0.002f};

inline const QColor kSpace(255, 255, 255);
inline const QColor kSea(207, 227, 243);
// On paper printed in grey the two colours above come out 236 and 223: this
// sea keeps them apart (170) and still lets lines and names read on it.
inline const QColor kGreySea(150, 175, 200);
inline const QColor kLand(242, 236, 217);
inline const QColor kCoast(64, 96, 128);
inline const QColor kBorder(150, 70, 70);
inline const QColor kState(170, 150, 120);
inline const QColor kGridColour(90, 110, 140);
inline const QColor kRing(200, 110, 0);
inline const QColor kPath(200, 0, 120);
inline const QColor kRoute(0, 120, 60);
inline const QColor kStation(160, 30, 30);
inline const QColor kHalo(255, 255, 255, 215);

// The geographic area a view can show, for culling lines before projecting them.
struct Region {
    bool all = true;
    double latMin = -90, latMax = 90, lonMin = -180, lonMax = 180;

    bool Meets(const GeoBox& b) const
    {
        if (all)
            return true;
        if (b.latMax < latMin || b.latMin > latMax)
            return false;
        for (int k = -2; k <= 2; ++k)
            if (b.lonMin + k * 360.0 <= lonMax && b.lonMax + k * 360.0 >= lonMin)
                return true;
        return false;
    }
};


Region ViewRegion(const Projection& projection, const MapView& view);

// Draws the runs of a polyline between its NaN breaks.
void DrawRuns(QPainter& painter, const std::vector<QPointF>& points);

// The ring's land as the projection shows it (see landwater.cpp).
std::vector<QPointF> ClippedRing(std::vector<double> lat, std::vector<double> lon, const Projection& projection);

// Sizes in the view's pixels (as on a 96 dpi screen), so that a printer's
// painter, scaled to the view, draws them at the same size on the paper.
QFont LabelFont(const QFont& base, double points, bool bold);

}  // namespace room

class LabelBoard {
public:
    explicit LabelBoard(const QSize& size)
        : cols_(size.width() / kCellW + 1), rows_(size.height() / kCellH + 1), cells_(std::size_t(cols_ * rows_))
    {
    }

    bool Free(const QRectF& r) const
    {
        bool free = true;
        Cells(r, [&](std::size_t c) {
            for (const QRectF& t : cells_[c])
                if (t.intersects(r))
                    free = false;
        });
        return free;
    }
    void Take(const QRectF& r)
    {
        all_.push_back(r);
        Cells(r, [&](std::size_t c) { cells_[c].push_back(r); });
    }
    bool Place(const QRectF& r)
    {
        if (!Free(r))
            return false;
        Take(r);
        return true;
    }
    const std::vector<QRectF>& All() const { return all_; }

private:
    static constexpr int kCellW = 64, kCellH = 16;
    template <typename F>
    void Cells(const QRectF& r, F f) const
    {
        const int x0 = std::clamp(int(std::floor(r.left() / kCellW)), 0, cols_ - 1);
        const int x1 = std::clamp(int(std::floor(r.right() / kCellW)), 0, cols_ - 1);
        const int y0 = std::clamp(int(std::floor(r.top() / kCellH)), 0, rows_ - 1);
        const int y1 = std::clamp(int(std::floor(r.bottom() / kCellH)), 0, rows_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(std::size_t(y * cols_ + x));
    }
    int cols_, rows_;
    std::vector<std::vector<QRectF>> cells_;
    std::vector<QRectF> all_;
};

// One kind of outline at one detail level, projected line by line as views need them.
struct MapRenderer::Layer {
    const LineSet* source = nullptr;
    std::vector<std::vector<QPointF>> points;  // metres; NaN where a line jumps across the rim
    std::vector<QRectF> box;
    std::vector<char> done, torn;
    // Land: each ring clipped to the disc; NaN between the pieces.
    std::vector<std::vector<QPointF>> fill;
    std::vector<QRectF> fillBox;
    std::vector<char> filled;
    bool edges = false;  // rings cut at bin edges: no point may move off its edge

    void Reset(const LineSet* lines)
    {
        source = lines;
        const std::size_t n = lines ? lines->Lines() : 0;
        points.assign(n, {});
        box.assign(n, {});
        done.assign(n, 0);
        torn.assign(n, 0);
        fill.assign(n, {});
        fillBox.assign(n, {});
        filled.assign(n, 0);
    }

    void Project(std::size_t l, const Projection& projection);
    // Land: the ring clipped to the disc, with its box.
    void ProjectFill(std::size_t l, const Projection& projection);
};

}  // namespace map
