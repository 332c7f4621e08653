#pragma once
// The station table's distance/azimuth texts without the round trip through
// the calculator window's controls, and with the same bytes: a grid is decoded
// to the coordinates the calculator's boxes would show and read back (15
// significant digits), the geodesic runs on those, and the result is
// formatted as its labels are.
#include "geo/geodesy.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace stations {

// A cell without a distance: the two grids are the same, or one is empty.
inline const QString kNoDistance = QStringLiteral("0");
// A cell whose grid (or, in the two-way matrix, either grid) is no locator.
inline const QString kInvalidGrid = QStringLiteral("Invalid grid");

class DistanceTexts {
public:
    DistanceTexts(const geo::Ellipsoid& earth, bool kilometres) : earth_(earth), kilometres_(kilometres) {}

    struct Point {
        double latitude;
        double longitude;
    };

    // The point of a grid as the calculator uses it, or nothing for a grid
    // that CheckGrid refuses.
    std::optional<Point> Decode(const QString& grid);

    // "20.4 miles  314.8°" or "32.8 km.  314.8°", and the distance in km
    // through `distanceKm` when given. Raises the geodesic's errors.
    QString Text(const Point& from, const Point& to, double* distanceKm = nullptr) const;

    bool Kilometres() const { return kilometres_; }

private:
    // A decoded coordinate after its trip through a text box.
    double AsShown(double value);

    geo::Ellipsoid earth_;
    bool kilometres_;
    // A table's grids share few distinct coordinates (a sub-square row or
    // column each), so their texts are made once. A latitude is decided by a
    // locator's characters 2, 4 and 6, a longitude by 1, 3 and 5: the shown
    // values are kept by those characters too (NaN: not made yet).
    std::unordered_map<std::uint64_t, double> shown_;
    std::vector<double> shownLatitude_, shownLongitude_;
};

}  // namespace stations
