#pragma once
// Magnetic declination from the World Magnetic Model 2025, through
// GeographicLib's MagneticModel, for bearings a hand-held compass can follow:
// the magnetic azimuth is the true one minus the declination (east positive).
// Plain C++. The model's files are made from WMM2025.COF when the program is
// built (magnetic/cof2wmm) and installed beside it; only declination.cpp
// includes GeographicLib's magnetic headers.
//
// The model is valid from 2025.0 to 2030.0 (decimal years, 2030.0 itself
// excluded): another date is refused, never extrapolated. Near the magnetic
// poles the horizontal field is too weak for a compass: below 6000 nT the
// model's makers warn (the caution zone), below 2000 nT the declination is
// unreliable (the blackout zone).
#include <memory>
#include <stdexcept>
#include <string>

namespace magnetic {

inline constexpr double kFirstYear = 2025.0;
inline constexpr double kEndYear = 2030.0;  // excluded
inline constexpr double kCautionNt = 6000.0;
inline constexpr double kBlackoutNt = 2000.0;

// What the user is told when the model cannot answer: a date outside its
// validity, or model files that are missing or damaged.
class MagneticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Zone { Normal, Caution, Blackout };

struct Declination {
    double degrees;       // east of true north positive, (-180, 180]
    double horizontalNt;  // the horizontal field strength
    Zone zone;            // by horizontalNt
};

class Model {
public:
    // Reads wmm2025.wmm and wmm2025.wmm.cof from `folder`; throws
    // MagneticError naming the file when they cannot be read.
    explicit Model(const std::string& folder);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Latitude + north, longitude + east (degrees, WGS84), height above the
    // ellipsoid in km, the date as a decimal year. Throws MagneticError for a
    // date outside [kFirstYear, kEndYear), with the reason.
    Declination At(double latitude, double longitude, double year, double heightKm = 0) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The model's folder: installed beside the program (PROGRAM/../share/bdyuq/magnetic)
// or, for a program run from its build tree, the folder the build made the
// files in. Empty when neither holds them.
std::string ModelFolder(const std::string& programFolder);

// The decimal year of a moment (seconds since 1970 UTC): the year plus the
// part of that year gone by, as the model's makers count it.
double DecimalYear(double unixSeconds);

// True azimuth (degrees) to magnetic, in [0, 360).
double MagneticAzimuth(double trueAzimuth, double declinationDegrees);

// "2024.997 is outside the World Magnetic Model 2025's validity (2025.0 to 2030.0)"
// when the year is outside it; empty otherwise.
std::string OutsideValidity(double year);

}  // namespace magnetic
