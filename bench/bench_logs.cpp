// Reading a contest log of 100,000 contacts into station rows (the import's
// own work, before the table is filled); the aim is well under a second.
#include "bench/adifgen.h"
#include "logs/logimport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& Log() { return bench::GeneratedAdif(); }

void BM_ImportAdif100k(benchmark::State& state)
{
    const std::string& text = Log();
    std::size_t rows = 0;
    for (auto _ : state) {
        const logs::LogImport log = logs::ParseAdi(text);
        rows = log.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ImportAdif100k)->Unit(benchmark::kMillisecond);

void BM_ExportAdif(benchmark::State& state)
{
    const logs::LogImport log = logs::ParseAdi(Log());
    for (auto _ : state)
        benchmark::DoNotOptimize(logs::AdiText(log.rows));
}
BENCHMARK(BM_ExportAdif)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
