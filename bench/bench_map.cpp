// The map at 1,000 x 800 pixels around EM13NA with the installed (low)
// GSHHG coastlines and the DCW outlines: one frame after a pan or zoom step
// (base and overlays, with 100,000 stations or none, or with day and night
// and the antenna's wedge), opening the window
// with the stations, and following a GPS that reports once a second.
// The outlines of a detail level are projected once, outside the timing, as
// the window does on its first picture at that level.
#include "geo/locator.h"
#include "map/mapwindow.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

#include <unistd.h>

namespace {

std::shared_ptr<const map::MapData> Data()
{
    static const std::shared_ptr<const map::MapData> data = map::MapData::Load();
    return data;
}

// Stations as a big contest log leaves them: most within a few thousand km,
// some across the oceans; 6-character locators, so many share a spot.
const std::vector<map::HostStation>& HostStations()
{
    static const std::vector<map::HostStation> stations = [] {
        std::vector<map::HostStation> out;
        std::mt19937 random(7);
        std::normal_distribution<double> lat(38, 9), lon(-92, 16);
        std::uniform_real_distribution<double> anyLat(-60, 70), anyLon(-180, 180);
        for (int i = 0; i < 100000; ++i) {
            const bool far = i % 10 == 0;
            const double la = std::clamp(far ? anyLat(random) : lat(random), -89.0, 89.0);
            const double lo = std::remainder(far ? anyLon(random) : lon(random), 360.0);
            out.push_back({QString::fromStdString(geo::LatLonToGrid(la, lo)), QStringLiteral("K%1X").arg(i, 5, 36)});
        }
        return out;
    }();
    return stations;
}

std::vector<map::MapStation> Stations()
{
    std::vector<map::MapStation> out;
    for (const map::HostStation& s : HostStations()) {
        const geo::GridPoint p = geo::GridToLatLon(s.locator.toStdString());
        out.push_back({s.call, {p.latitude, -p.westLongitude}});
    }
    return out;
}

// widthKm: how much of the Earth the picture spans across.
void Frame(benchmark::State& state, double widthKm, bool zoom, bool stations, bool night = false)
{
    if (!Data()->haveShores || !Data()->haveDcw) {
        state.SkipWithError("gmt-gshhg-low or gmt-dcw not installed");
        return;
    }
    map::MapRenderer renderer(Data());
    renderer.SetCentre({33.0208333333, -96.875});
    map::MapView view;
    view.size = QSize(1000, 800);
    view.metresPerPixel = widthKm * 1000 / view.size.width();
    view.middle = {300e3, -200e3};
    map::Overlays overlays;
    if (stations)
        overlays.stations = Stations();
    overlays.from = map::GeoPoint{33.02, -96.87};
    overlays.to = map::GeoPoint{41.5, -73.2};
    overlays.pathText = QStringLiteral("59.7°  1553.1 km.");
    if (night) {  // the Sun over the Indian Ocean: the grey line crosses the picture
        overlays.sun = map::GeoPoint{-10.0, 80.0};
        overlays.antenna = 45.0;
    }
    renderer.Render(view, overlays);  // the level's projection and the stations', once
    const double startScale = view.metresPerPixel;
    int step = 0;
    for (auto _ : state) {
        // Out and in by a wheel notch, each scale a little off the ones
        // before: every frame is drawn at a scale not seen before.
        ++step;
        if (zoom)
            view.metresPerPixel = startScale * (step % 2 ? 1.25 : 1.0) * (1 + 0.05 * std::fmod(step * 0.618034, 1.0));
        else
            view.middle.x += (step % 2) ? 40 * view.metresPerPixel : -40 * view.metresPerPixel;
        QImage image = renderer.RenderBase(view, true);
        QPainter painter(&image);
        renderer.PaintOverlays(painter, view, overlays);
        painter.end();
        benchmark::DoNotOptimize(image);
    }
    state.counters["level"] = renderer.ShoreLevel(view);
}

void BM_MapPanWholeEarth(benchmark::State& state) { Frame(state, 42000, false, false); }
void BM_MapZoomWholeEarth(benchmark::State& state) { Frame(state, 42000, true, false); }
void BM_MapPanContinent(benchmark::State& state) { Frame(state, 5000, false, false); }
void BM_MapZoomContinent(benchmark::State& state) { Frame(state, 5000, true, false); }
void BM_MapPanWholeEarthStations(benchmark::State& state) { Frame(state, 42000, false, true); }
// Day and night shaded and the antenna's wedge drawn: the shading is made
// again for each new view.
void BM_MapPanWholeEarthNight(benchmark::State& state) { Frame(state, 42000, false, false, true); }
void BM_MapPanContinentNight(benchmark::State& state) { Frame(state, 5000, false, false, true); }
void BM_MapZoomWholeEarthStations(benchmark::State& state) { Frame(state, 42000, true, true); }
void BM_MapPanContinentStations(benchmark::State& state) { Frame(state, 5000, false, true); }
void BM_MapZoomContinentStations(benchmark::State& state) { Frame(state, 5000, true, true); }
BENCHMARK(BM_MapPanWholeEarth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapZoomWholeEarth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanContinent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapZoomContinent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanWholeEarthNight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanContinentNight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanWholeEarthStations)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapZoomWholeEarthStations)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapPanContinentStations)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapZoomContinentStations)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

class Host : public map::MapHost {
public:
    bool PathEnds(double& lat1, double& lon1, double& lat2, double& lon2) const override
    {
        lat1 = 33.02, lon1 = -96.87, lat2 = 41.5, lon2 = -73.2;
        return true;
    }
    QString PathText(bool) const override { return QStringLiteral("59.7°  1553.1 km."); }
    std::vector<map::HostStation> Stations() const override { return stations; }
    std::vector<QString> RouteLocators() const override { return {}; }
    bool Kilometres() const override { return true; }
    void PickToGrid(const QString&) override {}
    void Watch(std::function<void(map::HostChange)> changed) override { watcher = std::move(changed); }
    std::optional<double> AntennaHeading() const override { return antenna; }
    std::vector<map::HostFix> GpsTrack() const override { return track; }
    std::unique_ptr<QPrinter> OpenPrinter() override { return nullptr; }
    std::vector<map::HostStation> stations;
    std::function<void(map::HostChange)> watcher;
    std::optional<double> antenna;
    std::vector<map::HostFix> track;
};

// The process's resident memory in MB.
double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// What opening the map adds to the program's memory: the outlines read,
// the window made and its first whole-Earth picture with 100,000 stations.
// Run it alone (--benchmark_filter=BM_MapOpenMemory): memory the other
// benchmarks freed would be reused and hide part of it.
void BM_MapOpenMemory(benchmark::State& state)
{
    Host host;
    host.stations = HostStations();
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        map::MapWindow window(host, map::MapData::Load());
        window.resize(1000, 800);
        window.SetCentre(QStringLiteral("EM13NA"));
        window.Canvas->ShowWholeEarth();
        window.show();
        benchmark::DoNotOptimize(window.Canvas->grab());
        state.counters["addedMB"] = ResidentMegabytes() - before;
        window.hide();
    }
}
BENCHMARK(BM_MapOpenMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// From "Map" to the first picture with the stations on it (the outlines
// already read; the window reads them in the background).
void BM_MapOpenWithStations(benchmark::State& state)
{
    Host host;
    host.stations = HostStations();
    if (!Data()->haveShores || !Data()->haveDcw) {  // read here, not in the timing
        state.SkipWithError("gmt-gshhg-low or gmt-dcw not installed");
        return;
    }
    for (auto _ : state) {
        map::MapWindow window(host, Data());
        window.resize(1000, 800);
        window.SetCentre(QStringLiteral("EM13NA"));
        window.show();
        benchmark::DoNotOptimize(window.Canvas->grab());
        window.hide();
    }
}
// CPU of the whole process: the first picture projects on two threads.
BENCHMARK(BM_MapOpenWithStations)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// One fix a second of a drive north from EM13NA at 100 km/h, the window
// shown and following: per fix, the new centre and whatever the window then
// draws. CPU per fix over one second is the share of a core.
void BM_MapFollowGps(benchmark::State& state)
{
    Host host;
    map::MapWindow window(host, Data());
    window.resize(1000, 800);
    window.SetCentre(QStringLiteral("EM13NA"));
    window.show();
    window.Canvas->SetMetresPerPixel(state.range(0));
    QCoreApplication::processEvents();
    double lat = 33.02;
    for (auto _ : state) {
        lat += 100.0 / 3600 / 111.0;  // 100 km/h, one second
        window.SetCentre(QString::fromStdString(geo::LatLonToGrid(lat, -96.87)));
        QCoreApplication::processEvents();
    }
    state.counters["fixes"] = double(state.iterations());
}
// Metres per pixel: 500 km across, and a whole continent.
BENCHMARK(BM_MapFollowGps)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and windows need a GUI application; nothing shows on a screen, and
    // the window keeps its size and zoom in a scratch folder's settings.
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
