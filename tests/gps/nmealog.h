#pragma once
// NMEA logs for gpsfake: one RMC and one GGA sentence per second of a drive.
#include <QByteArray>

#include <vector>

namespace testgps {

struct Epoch {
    double latitude;
    double longitude;
    bool fix;  // false: the receiver reports no fix (RMC status V, GGA quality 0)
    double knots = 25;  // speed over ground; NaN: the RMC field is left empty
    double track = 90;  // course over ground, true; NaN: left empty
};

// Epochs a second apart from 12:00:00 UTC; by default 25 knots (46.3 km/h) due east.
QByteArray NmeaLog(const std::vector<Epoch>& epochs);

// A short drive near the corner of EM13 and EM23 (Texas): EM13XA, north over
// a sub-square edge into EM13XB, east over a square edge into EM23AB, then the
// fix is lost. Each stage lasts `stage` epochs (the first twice as long: the
// daemon may pass some of it before a client watches).
QByteArray DriveLog(int stage);

// Where the stages of DriveLog are.
constexpr double kLatitudeA = 33.035;
constexpr double kLatitudeB = 33.045;
constexpr double kLongitudeWest = -96.01;
constexpr double kLongitudeEast = -95.99;

}  // namespace testgps
