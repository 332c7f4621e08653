// Timings of the station window's operations on a contester's file of
// 100,000 stations x 14 columns, in the running program's windows (offscreen).
#include "app/startup.h"
#include "bench/stationgen.h"
#include "calculator/DConfig.h"
#include "platform/messages.h"
#include "stations/gssheet.h"
#include "stations/stationfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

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

void Calculate(benchmark::State& state)
{
    Table().Assign(Original());
    ConfigForm1->Label2->setText(QStringLiteral("EM13NA"));
    for (auto _ : state) {
        gridspreadsheet->Button6Click();
        if (Failed(state))
            return;
    }
    state.counters["rows"] = Table().RowCount();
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

}  // namespace

BENCHMARK(LoadAndAutoSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Calculate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SortGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SortCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindLastCallSign)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportXls)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
