#pragma once
// The encoding steps on their own, before LatLonToGrid puts a point that they
// leave outside its cell into the containing one. Exposed for the tests.
#include <string>

namespace geo::detail {

std::string LatLonToGridSteps(double latitude, double longitude);

}  // namespace geo::detail
