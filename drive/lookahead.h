#pragma once
// Where the rover's road meets the grid: from a position and the direction of
// travel, the distance (and, with a usable speed, the time) to the next
// square line and sub-square line along the geodesic that starts on the
// track, and the locator beyond each; the nearest corner where four squares
// meet; and the crossings of the position itself, with a small hysteresis so
// that a car driving along a line does not report it over and over.
//
// Plain C++ on the program's ellipsoid (Clarke 1866, as the calculator);
// latitudes + north, longitudes + east, decimal degrees.
#include <optional>
#include <string>

namespace drive {

// Below this speed a receiver's track is noise: no direction, no time.
inline constexpr double kWalkingPaceMetresPerSecond = 1.5;
// How far into a new square or sub-square the car must be before it counts
// as there (a receiver wanders a few metres while the car stands).
inline constexpr double kHysteresisMetres = 25;

struct Crossing {
    double distanceKm = 0;  // along the geodesic from the position
    double seconds = 0;     // at the current speed; NaN without a usable speed
    std::string beyond;     // the square (4) or sub-square (6) entered there
    double latitude = 0;    // where the line is met
    double longitude = 0;
};

struct Corner {
    double latitude = 0;
    double longitude = 0;
    double distanceKm = 0;
    double azimuth = 0;  // true, [0, 360), from the position
};

struct LookAhead {
    std::string square;     // where the position is, 4 characters
    std::string subsquare;  // 6 characters
    // Nothing when there is no usable direction (no track, or stopped), or
    // the line is not met within the search distance.
    std::optional<Crossing> nextSquare;
    std::optional<Crossing> nextSubsquare;
    Corner corner;  // needs no direction
};

// trackDegrees: true course over ground; speed in metres per second; either
// may be NaN (not reported). A latitude beyond +-90 or a non-finite position
// throws std::invalid_argument.
LookAhead LookAheadFrom(double latitude, double longitude, double trackDegrees, double speedMetresPerSecond);

// The crossings of a moving position.
class CrossingWatch {
public:
    struct Entered {
        std::string square;     // the new square when one was entered, else empty
        std::string subsquare;  // the new sub-square when one was entered, else empty
    };

    // The first position only sets where the car is and enters nothing.
    Entered Update(double latitude, double longitude);
    const std::string& Subsquare() const { return subsquare_; }

private:
    std::string square_;
    std::string subsquare_;
};

// "E M 2 3" and "E M 2 3 A B": a locator spelled out for speech.
std::string Spelled(const std::string& locator);

}  // namespace drive
