#pragma once
// Outlines of the Earth read at run time from the Debian packages that
// install them: GSHHG's binned coastlines and borders (gmt-gshhg-low, and
// -high/-full when installed) and the DCW country and state polygons
// (gmt-dcw). Plain netCDF reads following the files' layout; no Qt here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace map {

struct GeoBox {
    float lonMin = 0, lonMax = 0, latMin = 0, latMax = 0;  // longitudes may run past 180
};

// Polylines or rings in degrees, stored end to end.
struct LineSet {
    std::vector<float> lon, lat;
    std::vector<std::uint32_t> start{0};  // line i runs from start[i] to start[i + 1]
    std::vector<GeoBox> box;

    std::size_t Lines() const { return start.size() - 1; }
    std::size_t Points() const { return lon.size(); }
    // Appends the points given since the last call as one line (two points at least).
    void Close();
    void Add(float longitude, float latitude)
    {
        lon.push_back(longitude);
        lat.push_back(latitude);
    }
};

// Every point kept is more than `tolerance` degrees (in either direction)
// from the one kept before it; each line keeps its first and last points.
// Lines that fit inside `tolerance` both ways are left off.
LineSet Thinned(const LineSet& lines, float tolerance);

// GSHHG resolutions, coarse to fine, as the letters in the file names.
inline constexpr std::array<char, 5> kShoreResolutions{'c', 'l', 'i', 'h', 'f'};

// GSHHG's hierarchy: 1 land, 2 lake, 3 island in a lake, 4 pond on such an
// island. Odd levels are land, even ones water.
inline constexpr int kShoreHierarchy = 4;

// The land and water of every bin as rings cut at the bin's edges:
// `level[k]` holds the areas of level k + 1, so painting them in that order
// (land, water, land, water over the sea) gives each place its level.
// Neighbouring bins share their edges exactly.
struct ShoreAreas {
    std::array<LineSet, kShoreHierarchy> level;
};

// Reads binned_GSHHS_<r>.nc: the shore segments of levels 1 to 4 (sea, lake
// and island-in-lake shores; Antarctica by its ice front) and, when `areas`
// is given, the areas they bound. Returns false, leaving the outputs empty,
// when the file is missing or not of that layout.
bool ReadShores(const std::string& file, LineSet& out, ShoreAreas* areas = nullptr);
// Reads binned_border_<r>.nc: the national borders (level 1).
bool ReadBorders(const std::string& file, LineSet& out);

// DCW: the rings of every country (unless `countries` is false), and those
// of the US states and Canadian provinces, thinned to `tolerance` degrees
// while reading.
struct Outlines {
    LineSet countries;
    LineSet states;
};
bool ReadDcw(const std::string& file, float tolerance, Outlines& out, bool countries = true);

}  // namespace map
