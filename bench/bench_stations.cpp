// Timings of the station window's operations on a contester's file of
// 100,000 stations x 14 columns, in the running program's windows (offscreen).
#include "app/startup.h"
#include "bench/adifgen.h"
#include "bench/stationgen.h"
#include "calculator/DConfig.h"
#include "geo/geodesy.h"
#include "geo/locator.h"
#include "platform/messages.h"
#include "stations/exports.h"
#include "stations/gssheet.h"
#include "stations/importlog.h"
#include "stations/stationfile.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kStations = 100000;
constexpr int kXlsRows = 65536;  // the most rows a .xls holds

QString lastError;

platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }

// The generated table, kept to start each sort from the same order.
const platform::StringTable& Original()
{
    static const platform::StringTable table =
        stations::ParseStationFile(bench::GenerateStationFile(kStations), QStringLiteral("stations.txt"));
    return table;
}

// One BearingDistance call on the lines Calculate computes (home EM13NA to
// each generated station), measured first in the same run: the targets are
// ratios to it, so they hold on any processor.
double bearingDistanceNs = 0;

// The thread's processor time in nanoseconds: on a shared machine the ratios
// below stay put where wall-clock times do not.
double ThreadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Times the loop body itself and reports it as a multiple of `calls`
// BearingDistance calls (the counter "xBD"; the targets are "at most 3").
class RatioClock {
public:
    void Start() { start_ = ThreadNs(); }
    void Stop()
    {
        total_ += ThreadNs() - start_;
        ++runs_;
    }
    void Report(benchmark::State& state, double calls) const
    {
        if (runs_ == 0 || bearingDistanceNs <= 0)
            return;
        state.counters["xBD"] = total_ / runs_ / (calls * bearingDistanceNs);
    }

private:
    double start_ = 0;
    double total_ = 0;
    int runs_ = 0;
};

std::vector<std::array<double, 4>> StationLines()
{
    const platform::StringTable& table = Original();
    const geo::GridPoint home = geo::GridToLatLon("EM13NA");
    std::vector<std::array<double, 4>> lines;
    for (int r = 1; r < table.rows; ++r) {
        const geo::CheckedGrid grid = geo::CheckGrid(table.At(0, r).toStdString());
        if (grid.invalid)
            continue;
        const geo::GridPoint p = geo::GridToLatLon(grid.locator);
        lines.push_back({home.latitude, -home.westLongitude, p.latitude, -p.westLongitude});
    }
    return lines;
}

bool Failed(benchmark::State& state)
{
    if (lastError.isEmpty())
        return false;
    state.SkipWithError(lastError.toStdString().c_str());
    return true;
}

void LoadAndAutoSize(benchmark::State& state)
{
    for (auto _ : state) {
        gridspreadsheet->Button14Click();
        if (Failed(state))
            return;
    }
    state.counters["rows"] = Table().RowCount();
}

void BearingDistanceReference(benchmark::State& state)
{
    const std::vector<std::array<double, 4>> lines = StationLines();
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const std::array<double, 4>& l = lines[i];
        sum += geo::BearingDistance(l[0], l[1], l[2], l[3]).distanceKm;
        i = i + 1 == lines.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
    // The same calls timed once more outside the framework, for the ratios below.
    const double start = ThreadNs();
    for (int pass = 0; pass < 3; ++pass)
        for (const std::array<double, 4>& l : lines)
            sum += geo::BearingDistance(l[0], l[1], l[2], l[3]).distanceKm;
    benchmark::DoNotOptimize(sum);
    bearingDistanceNs = (ThreadNs() - start) / (3.0 * double(lines.size()));
    state.counters["ns"] = bearingDistanceNs;
}

void LatLonToGrid(benchmark::State& state)
{
    const std::vector<std::array<double, 4>> lines = StationLines();
    RatioClock clock;
    std::size_t bytes = 0;
    for (auto _ : state) {
        clock.Start();
        for (const std::array<double, 4>& l : lines)
            bytes += geo::LatLonToGrid(l[2], l[3]).size();
        clock.Stop();
    }
    benchmark::DoNotOptimize(bytes);
    clock.Report(state, double(lines.size()));
    state.counters["calls"] = double(lines.size());
}

void Calculate(benchmark::State& state)
{
    Table().Assign(Original());
    ConfigForm1->Label2->setText(QStringLiteral("EM13NA"));
    RatioClock clock;
    for (auto _ : state) {
        clock.Start();
        gridspreadsheet->Button6Click();
        clock.Stop();
        if (Failed(state))
            return;
    }
    clock.Report(state, kStations);
    state.counters["rows"] = Table().RowCount();
}

// The two-way matrix of the whole table: 13 columns of 100,000 pairs.
void CalculateReciprocal(benchmark::State& state)
{
    Table().Assign(Original());
    const double pairs = double(bench::kColumns - 1) * kStations;
    RatioClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        Table().Assign(Original());
        state.ResumeTiming();
        clock.Start();
        gridspreadsheet->Button5Click();
        clock.Stop();
        if (Failed(state))
            return;
    }
    clock.Report(state, pairs);
    state.counters["pairs"] = pairs;
}

void SortGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Table().Assign(Original());
        state.ResumeTiming();
        gridspreadsheet->Button7Click();
        if (Failed(state))
            return;
    }
    state.counters["rows"] = Table().RowCount();
}

void SortCall(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Table().Assign(Original());
        state.ResumeTiming();
        gridspreadsheet->Button8Click();
        if (Failed(state))
            return;
    }
}

void FindLastCallSign(benchmark::State& state)
{
    Table().Assign(Original());
    gridspreadsheet->Edit4->setText(bench::LastCallSign());
    for (auto _ : state) {
        gridspreadsheet->Button9Click();
        if (Failed(state))
            return;
    }
    if (Table().Row() != kStations)
        state.SkipWithError("the last call sign was not found in the last row");
}

void Save(benchmark::State& state)
{
    Table().Assign(Original());
    gridspreadsheet->Edit2->setText(QStringLiteral("saved.txt"));
    for (auto _ : state) {
        gridspreadsheet->Button12Click();
        if (Failed(state))
            return;
    }
    state.counters["bytes"] = double(QFile(QStringLiteral("saved.txt")).size());
    gridspreadsheet->Edit2->setText(QStringLiteral("stations.txt"));
}

void ExportXls(benchmark::State& state)
{
    Table().Assign(Original());
    Table().SetRowCount(kXlsRows);
    for (auto _ : state) {
        gridspreadsheet->Button3Click();
        if (lastError != QStringLiteral("stations.xls saved!")) {
            Failed(state);
            return;
        }
        lastError.clear();
    }
    state.counters["rows"] = Table().RowCount();
    state.counters["bytes"] = double(QFile(QStringLiteral("stations.xls")).size());
}

// The .xlsx of "Export..." for the whole table.
void ExportXlsx(benchmark::State& state)
{
    Table().Assign(Original());
    for (auto _ : state)
        stations::WriteExport(Table(), {QStringLiteral("stations.xlsx"), stations::ExportFormat::Xlsx});
    state.counters["rows"] = Table().RowCount();
    state.counters["bytes"] = double(QFile(QStringLiteral("stations.xlsx")).size());
}

// "Import..." of a 100,000-contact ADIF log replacing the table: the file
// read, parsed, folded into station rows and put into the grid.
void ImportAdif(benchmark::State& state)
{
    const QString path = QStringLiteral("contacts.adi");
    QFile file(path);
    const std::string& text = bench::GeneratedAdif();
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0) {
        state.SkipWithError("cannot write contacts.adi");
        return;
    }
    file.close();
    for (auto _ : state) {
        state.PauseTiming();
        Table().Assign(Original());
        state.ResumeTiming();
        stations::ImportLogFile(Table(), path, false);
    }
    state.counters["contacts"] = bench::kAdifContacts;
    state.counters["rows"] = Table().RowCount() - 1;
}

}  // namespace

// The reference runs first: the ratios of the others need it.
BENCHMARK(BearingDistanceReference);
BENCHMARK(LatLonToGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadAndAutoSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Calculate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CalculateReciprocal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(SortGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SortCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindLastCallSign)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportXls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ImportAdif)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    benchmark::Initialize(&argc, argv);

    // The program's working directory holds the generated station file.
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    QFile file(QStringLiteral("stations.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bench::GenerateStationFile(kStations)) < 0)
        return 1;
    file.close();
    // A message box would wait for a click; record the text instead.
    platform::SetMessagePresenter([](platform::MessageKind, const QString& text) { lastError = text; });

    app::CreateForms();
    if (!lastError.isEmpty()) {
        std::fprintf(stderr, "start-up: %s\n", qPrintable(lastError));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app::DestroyForms();
    return 0;
}
