#pragma once
// What the map window needs of the rest of the program: the calculator's
// path, the station table, the rover route and the unit, and a way to hand
// a picked locator to the calculator.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace map {

// What changed, as the host tells the map: the station table, or the rest
// (the calculator's path, the rover route, the unit).
enum class HostChange { Stations, Rest };

struct HostStation {
    QString locator;
    QString call;
};

struct HostFix {
    double latitude = 0, longitude = 0;
};

// A grid line ahead of the vehicle: where its road meets it, the square or
// sub-square beyond, and how far along the road.
struct HostCrossing {
    double latitude = 0, longitude = 0;
    QString beyond;
    double distanceKm = 0;
};

class MapHost {
public:
    virtual ~MapHost() = default;

    // The from and to points of the calculator's current result in degrees
    // (+ north, + east); false while it has none (no result, or a stale one).
    virtual bool PathEnds(double& lat1, double& lon1, double& lat2, double& lon2) const = 0;
    // The path's label as the calculator shows that result: its azimuth and
    // distance texts in the map's unit ("0.0°  0.0 km.").
    virtual QString PathText(bool kilometres) const = 0;
    virtual std::vector<HostStation> Stations() const = 0;
    // The rover matrix's FROM locators, top to bottom.
    virtual std::vector<QString> RouteLocators() const = 0;
    // The calculator's unit: the map's own until the user picks one there.
    virtual bool Kilometres() const = 0;
    // The antenna's true heading in degrees while a rotator is connected and
    // has reported one; nothing otherwise.
    virtual std::optional<double> AntennaHeading() const = 0;
    // While the map follows the GPS: the positions reported since, oldest
    // first, the last where the vehicle is now; empty otherwise.
    virtual std::vector<HostFix> GpsTrack() const = 0;
    // While the map follows the GPS: the next square and sub-square lines
    // along the vehicle's track; empty otherwise, or without a direction.
    virtual std::vector<HostCrossing> LinesAhead() const { return {}; }
    // Puts the locator into the calculator's to-grid box and calculates.
    virtual void PickToGrid(const QString& locator) = 0;
    // The host calls `changed` after each change of what the map reads, so the
    // map reads it only then (the station table is the costly part); an
    // empty function ends the calls.
    virtual void Watch(std::function<void(HostChange)> changed) = 0;
    // The printer "Print" uses; throws with the text to show when there is none.
    virtual std::unique_ptr<QPrinter> OpenPrinter() = 0;
};

}  // namespace map
