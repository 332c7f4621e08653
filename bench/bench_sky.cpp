// The program's own sky and scoring work: the moon from a station (the
// "Sun and Moon" window's lines), the moon's windows common to two stations
// over a day (its slowest line), the declination of one point, and the EDI
// points check of a 2,000-contact log.
#include "astro/sky.h"
#include "contest/edipoints.h"
#include "magnetic/declination.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr double kJuly2026 = 1783123200;  // 2026-07-04 00:00 UTC
const astro::Place kEurope{50.479, 4.958, 0};
const astro::Place kAmerica{42.0, -72.0, 0};

void BM_MoonFromAStation(benchmark::State& state)
{
    double t = kJuly2026;
    for (auto _ : state) {
        benchmark::DoNotOptimize(astro::MoonAt(kEurope, t));
        t += 60;
    }
}
BENCHMARK(BM_MoonFromAStation);

void BM_MutualMoonWindowsOfADay(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(astro::MutualMoonWindows(kEurope, kAmerica, kJuly2026, 24));
}
BENCHMARK(BM_MutualMoonWindowsOfADay)->Unit(benchmark::kMillisecond);

void BM_Declination(benchmark::State& state)
{
    static const magnetic::Model model(magnetic::ModelFolder(""));
    double lon = -180;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.At(45, lon, 2027.0));
        lon = lon >= 179 ? -180 : lon + 1;
    }
}
BENCHMARK(BM_Declination);

void BM_EdiPointsCheck(benchmark::State& state)
{
    std::string log = "[REG1TEST;1]\nPWWLo=JO20LL\nPBand=144 MHz\n[QSORecords;2000]\n";
    const char* const grids[] = {"IO91WM", "JO62QM", "JN45LL", "KN22IB", "JO31NF"};
    for (int i = 0; i < 2000; ++i)
        log += "260704;1400;DL" + std::to_string(i) + ";1;59;001;59;001;;" + grids[i % 5] + ";375;;N;N;\n";
    log += "[END;X]\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(contest::CheckEdiPoints(log));
}
BENCHMARK(BM_EdiPointsCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
