#include "map/projection.h"

#include "geo/geodesy.h"

#include <cmath>

namespace map {

Projection::Projection() : projection_(Clarke1866Geodesic()) { SetCentre(0, 0); }

void Projection::SetCentre(double latitude, double longitude)
{
    lat0_ = latitude;
    lon0_ = longitude;
    double s = 0;
    Clarke1866Geodesic().Inverse(latitude, longitude, -latitude, longitude + 180, s);
    rim_ = s;
}

Projected Projection::Forward(double latitude, double longitude) const
{
    // The projection's own Forward also solves for the scale at the point,
    // which the map never uses: the distance and azimuth alone give the same
    // x and y, bit for bit, for about an eighth less work, and outlines and
    // stations are projected by the hundred thousand.
    double s = 0, azimuth = 0, azimuthThere = 0;
    Clarke1866Geodesic().Inverse(lat0_, lon0_, latitude, longitude, s, azimuth, azimuthThere);
    Projected p;
    GeographicLib::Math::sincosd(azimuth, p.x, p.y);
    p.x *= s;
    p.y *= s;
    return p;
}

bool Projection::Reverse(const Projected& p, double& latitude, double& longitude) const
{
    if (std::hypot(p.x, p.y) > rim_)
        return false;
    double azimuth = 0, scale = 0;
    projection_.Reverse(lat0_, lon0_, p.x, p.y, latitude, longitude, azimuth, scale);
    if (longitude > 180)
        longitude -= 360;
    return std::isfinite(latitude) && std::isfinite(longitude);
}

}  // namespace map
