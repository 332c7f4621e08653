// The rover's drive at one fix a second: per fix, the look-ahead along the
// track, the crossings and the record, and the GPS window showing the new
// text (shown, offscreen). CPU per fix over one second is the share of a
// core; the map's own part of following is BM_MapFollowGps in bench_map.
#include "gps/gpsform.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A winding road from EM13NA at 90 km/h, its heading swinging slowly
// between north-east and south-east, over several square and sub-square lines.
void BM_DriveFix(benchmark::State& state)
{
    TGpsForm form;
    form.show();
    QCoreApplication::processEvents();
    double lat = 33.02, lon = -96.9;
    int second = 0;
    const double speed = 25;  // m/s
    QDateTime utc = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const double track = 90 + 45 * std::sin(second / 600.0);
        const double rad = track * 3.14159265358979 / 180;
        lat += speed * std::cos(rad) / 111000;
        lon += speed * std::sin(rad) / (111000 * std::cos(lat * 3.14159265358979 / 180));
        ++second;
        form.Drive().Update(lat, lon, track, speed, utc.addSecs(second), true);
        QCoreApplication::processEvents();
    }
    state.counters["fixes"] = double(state.iterations());
}
BENCHMARK(BM_DriveFix)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

int main(int argc, char** argv)
{
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
