#pragma once
// GeographicLib's exact geodesic on the Clarke 1866 ellipsoid the program
// computes on, set up once: setting up an ellipsoid costs about as much as
// an inverse problem.
#include <GeographicLib/Geodesic.hpp>

namespace geo {

const GeographicLib::Geodesic& Clarke1866Geodesic();

}  // namespace geo
