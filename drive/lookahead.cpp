#include "drive/lookahead.h"

#include "geo/clarke1866.h"
#include "geo/geodesy.h"
#include "geo/locator.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace drive {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180;

// The ellipsoid's first eccentricity, squared.
constexpr double kE2 = 1 - (geo::Clarke1866.SemiMinorAxis * geo::Clarke1866.SemiMinorAxis) /
                               (geo::Clarke1866.SemiMajorAxis * geo::Clarke1866.SemiMajorAxis);

// Metres per radian of latitude (meridian) and of longitude (parallel) at a latitude.
double MeridianRadius(double latitude)
{
    const double s = std::sin(latitude * kRadians);
    return geo::Clarke1866.SemiMajorAxis * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
}

double ParallelRadius(double latitude)
{
    const double s = std::sin(latitude * kRadians);
    return geo::Clarke1866.SemiMajorAxis / std::sqrt(1 - kE2 * s * s) * std::cos(latitude * kRadians);
}

struct Cell {
    double west, south, width, height;  // degrees
};

// The square or sub-square a locator of 4 or 6 characters names.
Cell CellOf(const std::string& locator)
{
    Cell c{(locator[0] - 'A') * 20.0 + (locator[2] - '0') * 2.0 - 180,
           (locator[1] - 'A') * 10.0 + (locator[3] - '0') * 1.0 - 90, 2, 1};
    if (locator.size() >= 6) {
        c.width = 2.0 / 24;
        c.height = 1.0 / 24;
        c.west += (locator[4] - 'A') * c.width;
        c.south += (locator[5] - 'A') * c.height;
    }
    return c;
}

// How far a point is inside a cell, in metres to its nearest edge.
double DepthInside(const Cell& cell, double latitude, double longitude)
{
    const double meridian = MeridianRadius(latitude);
    const double north = (cell.south + cell.height - latitude) * kRadians * meridian;
    const double south = (latitude - cell.south) * kRadians * meridian;
    const double across = ParallelRadius(latitude) * kRadians;
    const double west = (longitude - cell.west) * across;
    const double east = (cell.west + cell.width - longitude) * across;
    return std::min({north, south, west, east});
}

std::string Locator(double latitude, double longitude, std::size_t length)
{
    return geo::LatLonToGrid(latitude, longitude).substr(0, length);
}

// The first point along the line where the locator of `length` characters
// differs from `here`: marched in steps of a twentieth of the cell's smaller
// side, then narrowed by halving to well under a millimetre.
std::optional<Crossing> NextLine(const GeographicLib::GeodesicLine& line, const std::string& here,
                                 std::size_t length, double latitude, double maxMetres)
{
    const Cell cell = CellOf(here);
    double lat = latitude;
    double lon = 0;
    double s = 0;
    for (int steps = 0; steps < 40000 && s < maxMetres; ++steps) {
        const double side = std::min(cell.height * kRadians * MeridianRadius(lat),
                                     cell.width * kRadians * std::max(ParallelRadius(lat), 0.0));
        const double step = std::max(side / 20, 5.0);
        const double next = s + step;
        line.Position(next, lat, lon);
        if (Locator(lat, lon, length) != here) {
            double inside = s;
            double outside = next;
            while (outside - inside > 1e-4) {
                const double middle = (inside + outside) / 2;
                double mlat = 0, mlon = 0;
                line.Position(middle, mlat, mlon);
                (Locator(mlat, mlon, length) == here ? inside : outside) = middle;
            }
            line.Position(outside, lat, lon);
            Crossing crossing;
            crossing.distanceKm = outside / 1000;
            crossing.beyond = Locator(lat, lon, length);
            crossing.latitude = lat;
            crossing.longitude = lon;
            return crossing;
        }
        s = next;
    }
    return std::nullopt;
}

// Whether the numbers are a position on the Earth; its longitude then
// brought into [-180, 180).
bool OnEarth(double latitude, double& longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90)
        return false;
    longitude = std::remainder(longitude, 360.0);
    if (longitude >= 180)
        longitude -= 360;
    return true;
}

}  // namespace

LookAhead LookAheadFrom(double latitude, double longitude, double trackDegrees, double speedMetresPerSecond)
{
    if (!OnEarth(latitude, longitude))
        throw std::invalid_argument("not a position on the Earth");

    LookAhead ahead;
    const std::string grid = geo::LatLonToGrid(latitude, longitude);
    ahead.square = grid.substr(0, 4);
    ahead.subsquare = grid.substr(0, 6);

    // The four corners of this square; the nearest of them is the nearest
    // place where four squares meet.
    const Cell square = CellOf(ahead.square);
    bool first = true;
    for (const double cornerLat : {square.south, square.south + square.height})
        for (const double cornerLon : {square.west, square.west + square.width}) {
            double metres = 0, azimuth = 0, back = 0;
            geo::Clarke1866Geodesic().Inverse(latitude, longitude, cornerLat, cornerLon, metres, azimuth, back);
            if (first || metres / 1000 < ahead.corner.distanceKm) {
                ahead.corner = {cornerLat, cornerLon, metres / 1000, azimuth < 0 ? azimuth + 360 : azimuth + 0.0};
                first = false;
            }
        }
    if (ahead.corner.azimuth >= 360)
        ahead.corner.azimuth = 0;

    const bool stopped = std::isfinite(speedMetresPerSecond) && speedMetresPerSecond < kWalkingPaceMetresPerSecond;
    if (!std::isfinite(trackDegrees) || stopped)
        return ahead;
    const GeographicLib::GeodesicLine line =
        geo::Clarke1866Geodesic().Line(latitude, longitude, trackDegrees,
                                       GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                           GeographicLib::Geodesic::DISTANCE_IN);
    const bool timed = std::isfinite(speedMetresPerSecond);
    const auto timeIt = [&](std::optional<Crossing>& crossing) {
        if (crossing)
            crossing->seconds = timed ? crossing->distanceKm * 1000 / speedMetresPerSecond : std::nan("");
    };
    // A square is at most a few hundred kilometres across on any track, a
    // sub-square a few tens; a line parallel to the track is met far later, if at all.
    ahead.nextSquare = NextLine(line, ahead.square, 4, latitude, 1500e3);
    ahead.nextSubsquare = NextLine(line, ahead.subsquare, 6, latitude, 300e3);
    timeIt(ahead.nextSquare);
    timeIt(ahead.nextSubsquare);
    return ahead;
}

CrossingWatch::Entered CrossingWatch::Update(double latitude, double longitude)
{
    Entered entered;
    if (!OnEarth(latitude, longitude))
        return entered;
    const std::string grid = geo::LatLonToGrid(latitude, longitude);
    const std::string square = grid.substr(0, 4);
    const std::string subsquare = grid.substr(0, 6);
    if (subsquare_.empty()) {
        square_ = square;
        subsquare_ = subsquare;
        return entered;
    }
    // A new cell counts once the car is clearly inside its sub-square; near
    // an edge the old one stands, so a road along a line or a wandering fix
    // says nothing. The sub-square lies inside its square, so the square's
    // edges are passed by the same rule.
    if (subsquare != subsquare_ && DepthInside(CellOf(subsquare), latitude, longitude) >= kHysteresisMetres) {
        subsquare_ = subsquare;
        entered.subsquare = subsquare;
        if (square != square_) {
            square_ = square;
            entered.square = square;
        }
    }
    return entered;
}

std::string Spelled(const std::string& locator)
{
    std::string text;
    for (const char c : locator) {
        if (!text.empty())
            text += ' ';
        text += c;
    }
    return text;
}

}  // namespace drive
