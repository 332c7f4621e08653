#pragma once
// The map's projection: azimuthal equidistant about a centre point, exact on
// the Clarke 1866 ellipsoid (the one geo/ computes on), by GeographicLib.
// Straight lines from the centre are geodesics at their true azimuth and the
// distance from the centre is the geodesic distance. No Qt here.
#include "geo/clarke1866.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>

namespace map {

using geo::Clarke1866Geodesic;

struct Projected {
    double x = 0, y = 0;  // metres east and north of the centre
};

class Projection {
public:
    Projection();
    void SetCentre(double latitude, double longitude);
    double CentreLatitude() const { return lat0_; }
    double CentreLongitude() const { return lon0_; }

    Projected Forward(double latitude, double longitude) const;
    // Back from the plane; false beyond the antipode's distance.
    bool Reverse(const Projected& p, double& latitude, double& longitude) const;
    // Distance from the centre to its antipode along the geodesic: the
    // radius of the projected Earth.
    double RimRadius() const { return rim_; }

private:
    GeographicLib::AzimuthalEquidistant projection_;
    double lat0_ = 0, lon0_ = 0, rim_ = 0;
};

}  // namespace map
