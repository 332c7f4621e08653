// LatLonToGrid on arbitrary doubles: it either returns six characters or stops
// with one of the run-time errors, and never for a latitude within +-90 and a
// finite longitude; there the locator's sub-square contains the point, a
// longitude beyond +-180 taken as the same meridian within [-180, 180).
#include "geo/locator.h"
#include "geo/runerror.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

// Whole cells in exact arithmetic: sub-squares are 1/12 degree of longitude
// and 1/24 degree of latitude; compare in those units, scaled exactly.
void CheckContains(const std::string& g, double latitude, double longitude)
{
    Check(g[0] >= 'A' && g[0] <= 'R' && g[1] >= 'A' && g[1] <= 'R');
    Check(g[2] >= '0' && g[2] <= '9' && g[3] >= '0' && g[3] <= '9');
    Check(g[4] >= 'A' && g[4] <= 'X' && g[5] >= 'A' && g[5] <= 'X');
    const long lonCell = (g[0] - 'A') * 240L + (g[2] - '0') * 24L + (g[4] - 'A');  // 1/12 degree from 180 W
    const long latCell = (g[1] - 'A') * 240L + (g[3] - '0') * 24L + (g[5] - 'A');  // 1/24 degree from 90 S
    // x*12 and y*24 are exact for these magnitudes only up to rounding of the
    // product; long double keeps them exact.
    const long double x = (static_cast<long double>(longitude) + 180) * 12;
    const long double y = (static_cast<long double>(latitude) + 90) * 24;
    Check(x >= lonCell && x <= lonCell + 1);
    Check(y >= latCell && y <= latCell + 1);
}
// The meridian of a finite longitude within [-180, 180); fmod and these
// subtractions are exact.
double Meridian(double longitude)
{
    double m = std::fmod(longitude, 360.0);
    if (m >= 180)
        m -= 360;
    if (m < -180)
        m += 360;
    return m;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 * sizeof(double))
        return 0;
    double latitude, longitude;
    std::memcpy(&latitude, data, sizeof latitude);
    std::memcpy(&longitude, data + sizeof latitude, sizeof longitude);
    // Fold half of the inputs near the grid so the containment rule gets
    // exercised, a third of those longitudes past +-180.
    if (size > 2 * sizeof(double) && (data[16] & 1) && std::isfinite(latitude) && std::isfinite(longitude)) {
        latitude = std::fmod(latitude, 90.0);
        longitude = std::fmod(longitude, 540.0);
    }
    const bool onGlobe = std::fabs(latitude) <= 90 && std::isfinite(longitude);
    std::string g;
    try {
        g = geo::LatLonToGrid(latitude, longitude);
    } catch (const geo::RunError&) {
        // Only far outside the latitudes, or for values that are not numbers.
        Check(!onGlobe);
        return 0;
    }
    Check(g.size() == 6);
    if (onGlobe)
        CheckContains(g, latitude, std::fabs(longitude) <= 180 ? longitude : Meridian(longitude));
    return 0;
}
