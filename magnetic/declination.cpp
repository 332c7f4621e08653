/*
 * Finds and loads the World Magnetic Model, evaluates it at a place and date, and converts true
 * bearings to magnetic ones. ModelFolder supplies the folder a Model is built from, DecimalYear
 * the date that At expects, and At the degrees that MagneticAzimuth subtracts. At asks
 * OutsideValidity first, so a date out of range ends in a MagneticError, not a number.
 */
#include "magnetic/declination.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/MagneticModel.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace magnetic {

namespace {

const char* const kName = "wmm2025";

bool Readable(const std::string& path) { return std::ifstream(path).good(); }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // Years are counted from March so that the leap day falls last, which puts January and
    // February in the year before. 1970-01-01 thus has y = 1969, era 4 and doe 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

}  // namespace

struct Model::Impl {
    GeographicLib::MagneticModel model;
    explicit Impl(const std::string& folder) : model(kName, folder) {}
};

Model::Model(const std::string& folder)
{
    try {
        impl_ = std::make_unique<Impl>(folder);
    } catch (const std::exception& e) {
        throw MagneticError("The magnetic model cannot be read from " + (folder.empty() ? "(no folder)" : folder) +
                            ": " + e.what());
    }
}

// Must stay where Impl is complete: unique_ptr cannot delete an incomplete type.
Model::~Model() = default;

Declination Model::At(double latitude, double longitude, double year, double heightKm) const
{
    const std::string outside = OutsideValidity(year);
    if (!outside.empty())
        throw MagneticError(outside);
    double bx = 0, by = 0, bz = 0;
    impl_->model(year, latitude, longitude, heightKm * 1000.0, bx, by, bz);
    double h = 0, f = 0, d = 0, i = 0;
    GeographicLib::MagneticModel::FieldComponents(bx, by, bz, h, f, d, i);
    // The lower limit is tested first, as a field under it is under both: 1500 nT gives Blackout,
    // 4000 Caution, exactly 6000 Normal.
    const Zone zone = h < kBlackoutNt ? Zone::Blackout : h < kCautionNt ? Zone::Caution : Zone::Normal;
    return {d, h, zone};
}

std::string ModelFolder(const std::string& programFolder)
{
    const std::string installed = programFolder + "/../share/bdyuq/magnetic";
    if (Readable(installed + "/" + kName + ".wmm"))
        return installed;
#ifdef BDYUQ_MAGNETIC_BUILD_FOLDER
    if (Readable(std::string(BDYUQ_MAGNETIC_BUILD_FOLDER) + "/" + kName + ".wmm"))
        return BDYUQ_MAGNETIC_BUILD_FOLDER;
#endif
    return {};
}

double DecimalYear(double unixSeconds)
{
    // Rounding down, not towards zero, keeps moments before 1970 in their own day: -1 s is day -1.
    const double days = std::floor(unixSeconds / 86400.0);
    // The civil year of that day, from the day count.
    long z = static_cast<long>(days) + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    const double start = DaysFromCivil(y, 1, 1) * 86400.0;
    const double end = DaysFromCivil(y + 1, 1, 1) * 86400.0;
    // Dividing by the year's real length allows for leap years: noon on 2 July 2025 is 182.5 /
    // 365, so 2025.5.
    return double(y) + (unixSeconds - start) / (end - start);
}

double MagneticAzimuth(double trueAzimuth, double declinationDegrees)
{
    // fmod keeps the sign of its argument, so 5 - 12.3 gives -7.3, which the next step lifts to
    // 352.7.
    double a = std::fmod(trueAzimuth - declinationDegrees, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)  // -1e-15 + 360 rounds to 360
        a -= 360.0;
    return a;
}

std::string OutsideValidity(double year)
{
    // NaN fails both comparisons and so falls through to the message for no date.
    if (year >= kFirstYear && year < kEndYear)
        return {};
    char text[160];
    if (!std::isfinite(year))
        std::snprintf(text, sizeof text, "No date for the World Magnetic Model 2025 (valid 2025.0 to 2030.0)");
    else
        std::snprintf(text, sizeof text,
                      "%.3f is outside the World Magnetic Model 2025's validity (2025.0 to 2030.0): "
                      "no magnetic bearing for that date",
                      year);
    return text;
}

}  // namespace magnetic
