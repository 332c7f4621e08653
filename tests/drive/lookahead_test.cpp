// The look-ahead checked against GeographicLib's direct problem on the same
// ellipsoid: the reported distance must land on the grid line, and half a
// metre short of it the car must still be in its own cell.
#include "drive/lookahead.h"
#include "geo/geodesy.h"
#include "geo/locator.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const GeographicLib::Geodesic& Clarke()
{
    static const GeographicLib::Geodesic earth(
        geo::Clarke1866.SemiMajorAxis, 1 - geo::Clarke1866.SemiMinorAxis / geo::Clarke1866.SemiMajorAxis);
    return earth;
}

std::string At(double lat, double lon, double track, double metres, std::size_t length)
{
    double lat2 = 0, lon2 = 0;
    Clarke().Direct(lat, lon, track, metres, lat2, lon2);
    return geo::LatLonToGrid(lat2, lon2).substr(0, length);
}

// Distance from a point to the nearest grid line of a cell size, in degrees.
double OffLine(double degrees, double spacing)
{
    const double r = std::fmod(degrees + 360, spacing);
    return std::min(r, spacing - r);
}

struct Road {
    double lat, lon, track;
    const char* square;     // beyond the next square line
    const char* subsquare;  // beyond the next sub-square line
};

TEST(LookAhead, TheNextLinesAlongTheTrackAreMetWhereTheGeodesicMeetsThem)
{
    const std::vector<Road> roads = {
        {33.51, -96.99, 0, "EM14", "EM13MN"},    // due north: parallels
        {33.51, -96.9, 90, "EM23", "EM13OM"},    // due east: meridians (the geodesic bends south)
        {10.51, 179.95, 90, "AK00", "AK00AM"},   // over the date line into field A
        {-33.87, 151.21, 225, "QF55", "QF56OC"}, // south-west from Sydney: a parallel first
        {64.14, -21.94, 300, "HP84", "HP84XD"},  // west-north-west at high latitude: a meridian first
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(std::to_string(r.lat) + " " + std::to_string(r.lon) + " track " + std::to_string(r.track));
        const drive::LookAhead a = drive::LookAheadFrom(r.lat, r.lon, r.track, 20);
        ASSERT_TRUE(a.nextSquare && a.nextSubsquare);
        EXPECT_EQ(a.nextSquare->beyond, r.square);
        EXPECT_EQ(a.nextSubsquare->beyond, r.subsquare);
        const struct {
            const drive::Crossing& c;
            std::size_t length;
            double latSpacing, lonSpacing;
        } lines[] = {{*a.nextSquare, 4, 1, 2}, {*a.nextSubsquare, 6, 1.0 / 24, 2.0 / 24}};
        for (const auto& l : lines) {
            const double metres = l.c.distanceKm * 1000;
            EXPECT_EQ(At(r.lat, r.lon, r.track, metres - 0.5, l.length), geo::LatLonToGrid(r.lat, r.lon).substr(0, l.length));
            EXPECT_EQ(At(r.lat, r.lon, r.track, metres + 0.5, l.length), l.c.beyond);
            double lat2 = 0, lon2 = 0;
            Clarke().Direct(r.lat, r.lon, r.track, metres, lat2, lon2);
            EXPECT_LT(std::min(OffLine(lat2, l.latSpacing), OffLine(lon2, l.lonSpacing)), 1e-7);
            EXPECT_NEAR(l.c.latitude, lat2, 1e-9);
            EXPECT_NEAR(std::remainder(l.c.longitude - lon2, 360.0), 0, 1e-9);
            EXPECT_NEAR(l.c.seconds, metres / 20, 1e-6);
        }
    }
}

TEST(LookAhead, NoDirectionNoLinesAheadAndNoTimeWithoutASpeed)
{
    const double nan = std::nan("");
    EXPECT_FALSE(drive::LookAheadFrom(33.51, -97.0, nan, 20).nextSquare);     // no track
    EXPECT_FALSE(drive::LookAheadFrom(33.51, -97.0, 0, 0.5).nextSubsquare);   // standing: the track is noise
    const drive::LookAhead unknownSpeed = drive::LookAheadFrom(33.51, -97.0, 0, nan);
    ASSERT_TRUE(unknownSpeed.nextSquare);
    EXPECT_TRUE(std::isnan(unknownSpeed.nextSquare->seconds));
    EXPECT_THROW(drive::LookAheadFrom(91, 0, 0, 1), std::invalid_argument);
    EXPECT_THROW(drive::LookAheadFrom(nan, 0, 0, 1), std::invalid_argument);
}

TEST(LookAhead, TheNearestCornerIsWhereFourSquaresMeet)
{
    const drive::LookAhead a = drive::LookAheadFrom(33.7, -96.3, std::nan(""), std::nan(""));
    EXPECT_EQ(a.square, "EM13");
    EXPECT_DOUBLE_EQ(a.corner.latitude, 34);
    EXPECT_DOUBLE_EQ(a.corner.longitude, -96);
    double metres = 0, azimuth = 0, back = 0;
    Clarke().Inverse(33.7, -96.3, 34, -96, metres, azimuth, back);
    EXPECT_NEAR(a.corner.distanceKm, metres / 1000, 1e-9);
    EXPECT_NEAR(a.corner.azimuth, azimuth, 1e-9);
}

// A drive as a list of fixes and what each one entered ("" for nothing).
TEST(CrossingWatch, CrossingsCountOnceTheCarIsClearlyInside)
{
    struct Fix {
        double lat, lon;
        const char* square;
        const char* subsquare;
    };
    const double edge = 33 + 1.0 / 24;  // the line between sub-squares EM13XA and EM13XB
    const std::vector<Fix> drive = {
        {33.035, -96.01, "", ""},             // the first fix only says where the car is
        {edge + 0.0001, -96.01, "", ""},      // 11 m over the line: not yet
        {edge - 0.0001, -96.01, "", ""},      // and back
        {edge + 0.0002, -96.01, "", ""},      // 22 m: still not
        {edge + 0.0004, -96.01, "", "EM13XB"},// 44 m: in
        {edge - 0.0001, -96.01, "", ""},      // wandering back over the line says nothing
        {edge + 0.001, -95.9999, "EM23", "EM23AB"},  // 11 m east of the square line: not yet clear...
    };
    drive::CrossingWatch watch;
    for (std::size_t i = 0; i < drive.size(); ++i) {
        SCOPED_TRACE(i);
        const drive::CrossingWatch::Entered e = watch.Update(drive[i].lat, drive[i].lon);
        if (i + 1 < drive.size()) {
            EXPECT_EQ(e.square, drive[i].square);
            EXPECT_EQ(e.subsquare, drive[i].subsquare);
        } else {
            EXPECT_EQ(e.square, "");  // ...so the last fix enters nothing
            EXPECT_EQ(watch.Update(edge + 0.001, -95.999).square, drive[i].square);
            EXPECT_EQ(watch.Subsquare(), drive[i].subsquare);
        }
    }
    EXPECT_EQ(drive::Spelled("EM23AB"), "E M 2 3 A B");
}

}  // namespace
