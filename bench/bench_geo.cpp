// Timings of the geodesic inverse beside GeographicLib's on the same lines,
// and of the locator codec.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include "geo/geodesy.h"
#include "geo/locator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Line {
    double lat1, lon1, lat2, lon2;
};

const GeographicLib::Geodesic& Reference() {
    static const GeographicLib::Geodesic g(geo::Clarke1866.SemiMajorAxis,
                                           1 - geo::Clarke1866.SemiMinorAxis /
                                                   geo::Clarke1866.SemiMajorAxis);
    return g;
}

// Random lines with lengths uniform in [minKm, maxKm] from points uniform on
// the sphere; the same set for both implementations.
std::vector<Line> MakeLines(double minKm, double maxKm, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Line> lines(4096);
    for (Line& l : lines) {
        l.lat1 = std::asin(2 * unit(rng) - 1) * 180 / kPi;
        l.lon1 = 360 * unit(rng) - 180;
        const double km = minKm + (maxKm - minKm) * unit(rng);
        Reference().Direct(l.lat1, l.lon1, 360 * unit(rng) - 180, km * 1000, l.lat2, l.lon2);
    }
    return lines;
}

const std::vector<Line>& VhfLines() {
    static const std::vector<Line> lines = MakeLines(1, 1000, 1);
    return lines;
}

// Up to 19,000 km: short of the nearly antipodal lines the method fails on.
const std::vector<Line>& GlobalLines() {
    static const std::vector<Line> lines = MakeLines(1, 19000, 2);
    return lines;
}

// Lines the long-line method gets wrong, where BearingDistance answers with
// GeographicLib's exact inverse: half with whole-degree points exactly 90 or
// 270 degrees of longitude apart, half within about 7 degrees of the
// antipode (yet far enough from it that the method's steps do not fault).
const std::vector<Line>& RegionLines() {
    static const std::vector<Line> lines = [] {
        std::mt19937_64 rng(3);
        std::uniform_int_distribution<int> wholeLat(-89, 89), wholeLon(-180, 179), turn(0, 3);
        std::uniform_real_distribution<double> unit(0, 1), offset(-5, 5);
        std::vector<Line> v(4096);
        for (std::size_t i = 0; i < v.size(); ++i) {
            Line& l = v[i];
            if (i % 2 == 0) {
                l.lat1 = wholeLat(rng);
                l.lon1 = wholeLon(rng);
                l.lat2 = wholeLat(rng);
                l.lon2 = l.lon1 + (turn(rng) * 180 - 270);  // -270, -90, 90 or 270
            } else {
                l.lat1 = std::asin(1.9 * unit(rng) - 0.95) * 180 / kPi;
                l.lon1 = 360 * unit(rng) - 180;
                l.lat2 = -l.lat1 + offset(rng);
                l.lon2 = l.lon1 + 180 + offset(rng);
                if (std::fabs(l.lat2 - -l.lat1) < 0.5 && std::fabs(l.lon2 - l.lon1 - 180) < 0.5) l.lon2 += 1;
            }
        }
        return v;
    }();
    return lines;
}

void Thomas(benchmark::State& state, const std::vector<Line>& lines) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Line& l = lines[i++ & (lines.size() - 1)];
        benchmark::DoNotOptimize(geo::BearingDistance(l.lat1, l.lon1, l.lat2, l.lon2));
    }
}

void GeographicLibInverse(benchmark::State& state, const std::vector<Line>& lines) {
    std::size_t i = 0;
    double s12, azi1, azi2;
    for (auto _ : state) {
        const Line& l = lines[i++ & (lines.size() - 1)];
        Reference().Inverse(l.lat1, l.lon1, l.lat2, l.lon2, s12, azi1, azi2);
        benchmark::DoNotOptimize(s12);
        benchmark::DoNotOptimize(azi1);
        benchmark::DoNotOptimize(azi2);
    }
}

void BM_BearingDistance_Vhf(benchmark::State& s) { Thomas(s, VhfLines()); }
void BM_GeographicLib_Inverse_Vhf(benchmark::State& s) { GeographicLibInverse(s, VhfLines()); }
void BM_BearingDistance_Global(benchmark::State& s) { Thomas(s, GlobalLines()); }
void BM_GeographicLib_Inverse_Global(benchmark::State& s) { GeographicLibInverse(s, GlobalLines()); }

void BM_BearingDistance_Regions(benchmark::State& s) { Thomas(s, RegionLines()); }
void BM_GeographicLib_Inverse_Regions(benchmark::State& s) { GeographicLibInverse(s, RegionLines()); }

void BM_LatLonToGrid(benchmark::State& state) {
    const std::vector<Line>& points = GlobalLines();
    std::size_t i = 0;
    for (auto _ : state) {
        const Line& p = points[i++ & (points.size() - 1)];
        benchmark::DoNotOptimize(geo::LatLonToGrid(p.lat1, p.lon1));
    }
}

void BM_GridToLatLon(benchmark::State& state) {
    std::vector<std::string> grids;
    for (const Line& p : GlobalLines()) grids.push_back(geo::LatLonToGrid(p.lat1, p.lon1));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(geo::GridToLatLon(grids[i++ & (grids.size() - 1)]));
    }
}

BENCHMARK(BM_BearingDistance_Vhf);
BENCHMARK(BM_GeographicLib_Inverse_Vhf);
BENCHMARK(BM_BearingDistance_Global);
BENCHMARK(BM_GeographicLib_Inverse_Global);
BENCHMARK(BM_BearingDistance_Regions);
BENCHMARK(BM_GeographicLib_Inverse_Regions);
BENCHMARK(BM_LatLonToGrid);
BENCHMARK(BM_GridToLatLon);

}  // namespace

BENCHMARK_MAIN();
