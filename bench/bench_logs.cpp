// Reading a contest log of 100,000 contacts into station rows (the import's
// own work, before the table is filled); the aim is well under a second, and
// at most six times a plain pass over the same bytes that only finds each '<'
// (the least any reader of ADIF must do), measured in the same run.
#include "bench/adifgen.h"
#include "logs/logimport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The fastest of a few plain passes, in seconds.
double PlainPassSeconds(const std::string& text)
{
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CountTagStarts(text));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The reader, and beside it "x_plain": its fastest read over the fastest
// plain pass over the same bytes, measured in the same run.
void ParseBench(benchmark::State& state, const std::string& text)
{
    std::size_t rows = 0;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            const logs::LogImport log = logs::ParseAdi(text);  // its rows freed in the time, as the benchmark's
            rows = log.rows.size();
            benchmark::DoNotOptimize(rows);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = double(rows);
    state.counters["x_plain"] = best / PlainPassSeconds(text);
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
