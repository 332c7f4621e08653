// The model the build made from WMM2025.COF, against the test values
// published with the World Magnetic Model 2025 (its test value table: date,
// height above WGS84 in km, geodetic latitude and longitude, declination in
// degrees to two decimals, horizontal intensity H in nT to one).
#include "magnetic/declination.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Published {
    double year, heightKm, latitude, longitude, declination, horizontalNt;
};

const Published kTestValues[] = {
    {2025.0, 0, 80, 0, 1.28, 6523.2},        {2025.0, 0, 0, 120, -0.16, 39677.9},
    {2025.0, 0, -80, 240, 68.78, 16898.1},   {2025.0, 100, 80, 0, 0.85, 6216.7},
    {2025.0, 100, 0, 120, -0.15, 37688.7},   {2025.0, 100, -80, 240, 68.21, 15917.1},
    {2027.5, 0, 80, 0, 2.59, 6507.5},        {2027.5, 0, 0, 120, -0.24, 39702.0},
    {2027.5, 0, -80, 240, 68.49, 16908.3},   {2027.5, 100, 80, 0, 2.16, 6201.1},
    {2027.5, 100, 0, 120, -0.23, 37711.8},   {2027.5, 100, -80, 240, 67.93, 15927.0},
};

magnetic::Model& Wmm()
{
    static magnetic::Model model(BDYUQ_MAGNETIC_BUILD_FOLDER);
    return model;
}

TEST(Declination, MatchesThePublishedTestValues)
{
    for (const Published& p : kTestValues) {
        SCOPED_TRACE(std::to_string(p.year) + " " + std::to_string(p.heightKm) + " km " + std::to_string(p.latitude) +
                     " " + std::to_string(p.longitude));
        const magnetic::Declination d = Wmm().At(p.latitude, p.longitude, p.year, p.heightKm);
        EXPECT_NEAR(d.degrees, p.declination, 0.0051);
        EXPECT_NEAR(d.horizontalNt, p.horizontalNt, 0.051);
        EXPECT_EQ(d.zone, magnetic::Zone::Normal);
    }
}

TEST(Declination, RefusesDatesOutsideTheModel)
{
    for (const double year : {2024.999, 2030.0, 2031.5, 1990.0}) {
        SCOPED_TRACE(year);
        try {
            Wmm().At(50, 5, year);
            ADD_FAILURE() << "answered";
        } catch (const magnetic::MagneticError& e) {
            EXPECT_NE(std::string(e.what()).find("outside the World Magnetic Model 2025's validity (2025.0 to 2030.0)"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_NO_THROW(Wmm().At(50, 5, 2025.0));
    EXPECT_NO_THROW(Wmm().At(50, 5, 2029.999));
}

TEST(Declination, WarnsNearTheMagneticPoles)
{
    // Near the north dip pole (about 85.8 N, 139 E in 2025) the horizontal
    // field vanishes; a compass is useless there.
    const magnetic::Declination pole = Wmm().At(85.8, 139.3, 2025.5);
    EXPECT_LT(pole.horizontalNt, magnetic::kBlackoutNt);
    EXPECT_EQ(pole.zone, magnetic::Zone::Blackout);
    // Walking away from it along its meridian the field grows through the
    // caution zone into the normal one, and the zone follows the strength.
    bool sawCaution = false;
    magnetic::Zone last = magnetic::Zone::Blackout;
    double lastH = pole.horizontalNt;
    for (double lat = 85.8; lat >= 70; lat -= 0.1) {
        const magnetic::Declination d = Wmm().At(lat, 139.3, 2025.5);
        EXPECT_GE(int(last), int(d.zone)) << lat;  // never back toward the pole's zone
        EXPECT_GT(d.horizontalNt, lastH - 1) << lat;
        sawCaution = sawCaution || d.zone == magnetic::Zone::Caution;
        last = d.zone;
        lastH = d.horizontalNt;
    }
    EXPECT_TRUE(sawCaution);
    EXPECT_EQ(last, magnetic::Zone::Normal);
}

TEST(Declination, MagneticAzimuthSubtractsAnEastDeclination)
{
    struct Case {
        double trueAzimuth, declination, magnetic;
    } const cases[] = {
        {90, 10, 80},     // east declination: the compass reads less
        {5, 10, 355},     // across north
        {350, -13, 3},    // west declination: the compass reads more, across north
        {360, 0, 0},      // due north as the calculator shows it
        {180, -180, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(magnetic::MagneticAzimuth(c.trueAzimuth, c.declination), c.magnetic, 1e-12)
            << c.trueAzimuth << " " << c.declination;
}

TEST(Declination, DecimalYearsCountTheYearsOwnDays)
{
    EXPECT_DOUBLE_EQ(magnetic::DecimalYear(1735689600), 2025.0);            // 2025-01-01 00:00 UTC
    EXPECT_DOUBLE_EQ(magnetic::DecimalYear(1814529600), 2027.5);            // 2027-07-02 12:00, 365 days
    EXPECT_DOUBLE_EQ(magnetic::DecimalYear(1830297600), 2028.0);            // 2028-01-01
    EXPECT_DOUBLE_EQ(magnetic::DecimalYear(1830297600 + 183 * 86400), 2028.5);  // leap year: 366 days
    EXPECT_NEAR(magnetic::DecimalYear(1893455999), 2030.0, 1e-7);           // 2029-12-31 23:59:59
    EXPECT_LT(magnetic::DecimalYear(1893455999), 2030.0);
}

TEST(Declination, MissingModelFilesAreNamed)
{
    try {
        magnetic::Model model("/nonexistent/magnetic");
        ADD_FAILURE() << "read";
    } catch (const magnetic::MagneticError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/magnetic"), std::string::npos) << e.what();
    }
    EXPECT_EQ(magnetic::ModelFolder("/nonexistent/bin"), BDYUQ_MAGNETIC_BUILD_FOLDER);
}

// The converter refuses a damaged coefficient file instead of building a
// wrong model from it.
TEST(Declination, ConverterRefusesDamagedCoefficientFiles)
{
    std::ifstream in(BDYUQ_MAGNETIC_COF);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string good = whole.str();
    ASSERT_FALSE(good.empty());
    struct Damage {
        const char* what;
        std::string text;
    } const damaged[] = {
        {"a row left out", [&] {
             std::string t = good;
             const std::size_t at = t.find("\n  3  2");
             t.erase(at, t.find('\n', at + 1) - at);
             return t;
         }()},
        {"a sine term for m = 0", [&] {
             std::string t = good;
             const std::size_t at = t.find("  2  0");
             t.replace(t.find("0.0", at + 16), 3, "1.0");
             return t;
         }()},
        {"cut short", good.substr(0, good.find("\n 11  0"))},
        {"a letter in a number", [&] {
             std::string t = good;
             t[t.find("1649.3")] = 'x';
             return t;
         }()},
    };
    std::string pattern = testing::TempDir() + "/cof2wmm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    for (const Damage& d : damaged) {
        SCOPED_TRACE(d.what);
        const std::string path = folder + "/damaged.COF";
        std::ofstream(path, std::ios::binary) << d.text;
        const std::string command = std::string(BDYUQ_COF2WMM) + " " + path + " " + folder + " damaged 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0);
    }
    const std::string path = folder + "/good.COF";
    std::ofstream(path, std::ios::binary) << good;
    EXPECT_EQ(std::system((std::string(BDYUQ_COF2WMM) + " " + path + " " + folder + " good").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/good.wmm.cof"));
    std::filesystem::remove_all(folder);
}

}  // namespace
