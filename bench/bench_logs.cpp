// Reading a contest log of 100,000 contacts into station rows (the import's
// own work, before the table is filled); the aim is well under a second, and
// at most six times a plain pass over the same bytes that only finds each '<'
// (the least any reader of ADIF must do), measured in the same run.
#include "bench/adifgen.h"
#include "logs/logimport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

const std::string& Log() { return bench::GeneratedAdif(); }

// The floor the reader is measured against: every '<' of the file found
// with memchr and counted, nothing else.
std::size_t CountTagStarts(const std::string& text)
{
    std::size_t n = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

void Counters(benchmark::State& state, const std::string& text)
{
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["per_contact"] =
        benchmark::Counter(double(bench::kAdifContacts), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void ParseBench(benchmark::State& state, const std::string& text)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        const logs::LogImport log = logs::ParseAdi(text);
        rows = log.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    Counters(state, text);
}

void PlainPassBench(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountTagStarts(text));
    Counters(state, text);
}

void BM_ImportAdif100k(benchmark::State& state) { ParseBench(state, Log()); }
BENCHMARK(BM_ImportAdif100k)->Unit(benchmark::kMillisecond);

void BM_PlainPassAdif100k(benchmark::State& state) { PlainPassBench(state, Log()); }
BENCHMARK(BM_PlainPassAdif100k)->Unit(benchmark::kMillisecond);

void BM_ImportWeakSignalAdif100k(benchmark::State& state) { ParseBench(state, bench::GeneratedWeakSignalAdif()); }
BENCHMARK(BM_ImportWeakSignalAdif100k)->Unit(benchmark::kMillisecond);

void BM_PlainPassWeakSignalAdif100k(benchmark::State& state)
{
    PlainPassBench(state, bench::GeneratedWeakSignalAdif());
}
BENCHMARK(BM_PlainPassWeakSignalAdif100k)->Unit(benchmark::kMillisecond);

void BM_ExportAdif(benchmark::State& state)
{
    const logs::LogImport log = logs::ParseAdi(Log());
    for (auto _ : state)
        benchmark::DoNotOptimize(logs::AdiText(log.rows));
}
BENCHMARK(BM_ExportAdif)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
