// The map's redraw after one pan or zoom step at 1,000 x 800 pixels, around
// EM13NA, with the installed (low) GSHHG coastlines and the DCW outlines.
// The outlines of a detail level are projected once, outside the timing, as
// the window does on its first picture at that level.
#include "map/maprender.h"
#include "tests/support/scratch_environment.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<const map::MapData> Data()
{
    static const std::shared_ptr<const map::MapData> data = map::MapData::Load();
    return data;
}

// widthKm: how much of the Earth the picture spans across.
void Redraw(benchmark::State& state, double widthKm, bool zoom)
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
    renderer.RenderBase(view, true);  // the level's projection, once
    int step = 0;
    for (auto _ : state) {
        if (zoom)
            view.metresPerPixel *= (step++ % 2) ? 1.25 : 0.8;
        else
            view.middle.x += (step++ % 2) ? 40 * view.metresPerPixel : -40 * view.metresPerPixel;
        benchmark::DoNotOptimize(renderer.RenderBase(view, true));
    }
    state.counters["level"] = renderer.ShoreLevel(view);
}

void BM_MapPanWholeEarth(benchmark::State& state) { Redraw(state, 42000, false); }
void BM_MapZoomWholeEarth(benchmark::State& state) { Redraw(state, 42000, true); }
void BM_MapPanContinent(benchmark::State& state) { Redraw(state, 5000, false); }
void BM_MapZoomContinent(benchmark::State& state) { Redraw(state, 5000, true); }
BENCHMARK(BM_MapPanWholeEarth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapZoomWholeEarth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanContinent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapZoomContinent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts for the labels need a GUI application; no window is shown.
    const ScratchEnvironment environment;
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
