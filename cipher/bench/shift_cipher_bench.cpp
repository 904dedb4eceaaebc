// SPDX-License-Identifier: MIT
// Throughput of the cipher next to memcpy of the same bytes, ending with a table of ratios.
// Ratio = memcpy time / cipher time, so 1.0 means as fast as copying.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/shift_cipher.h"

namespace {

constexpr std::int32_t kKey = 300;

std::string random_text(std::size_t n) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(n, '\0');
    for (char& c : text) c = static_cast<char>(byte(gen));
    return text;
}

void set_bytes(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(n));
}

// Both buffers exist and are touched before timing, so only the byte loop is measured.
void BM_ShiftBytes(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    std::vector<unsigned char> out(n, 1);
    const auto* in = reinterpret_cast<const unsigned char*>(src.data());
    for (auto _ : state) {
        shift_bytes(in, out.data(), n, kKey, false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, n);
}

void BM_MemcpyBuffers(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    std::vector<unsigned char> out(n, 1);
    for (auto _ : state) {
        std::memcpy(out.data(), src.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, n);
}

// As the window calls it: a new text from one the caller keeps.
void BM_EncryptText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    for (auto _ : state) {
        std::string out = encrypt_text(src, kKey);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, n);
}

void BM_DecodeText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    for (auto _ : state) {
        std::string out = decode_text(src, kKey);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, n);
}

// The same allocation path as the cipher's result: one std::string built from a
// forward range of known length, then filled once (here by memcpy).
void BM_CopyToNewString(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    for (auto _ : state) {
        std::string out(src.begin(), src.end());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, n);
}

#define VELANTRIX_SIZES Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime()
BENCHMARK(BM_ShiftBytes)->VELANTRIX_SIZES;
BENCHMARK(BM_MemcpyBuffers)->VELANTRIX_SIZES;
BENCHMARK(BM_EncryptText)->VELANTRIX_SIZES;
BENCHMARK(BM_DecodeText)->VELANTRIX_SIZES;
BENCHMARK(BM_CopyToNewString)->VELANTRIX_SIZES;
#undef VELANTRIX_SIZES

// Keeps the median (or the single run) time per iteration of each benchmark and size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (single || median)) {
                times_[run.run_name.function_name][std::stol(run.run_name.args)] =
                    run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-10s | %-13s | %-14s | %-13s\n", "size", "loop/memcpy", "encrypt/memcpy",
                    "decode/memcpy");
        for (const auto& [size, loop] : row("BM_ShiftBytes")) {
            const double memcpy_buffers = time("BM_MemcpyBuffers", size);
            const double memcpy_string = time("BM_CopyToNewString", size);
            std::printf("%-10s | %13.3f | %14.3f | %13.3f\n", label(size).c_str(),
                        memcpy_buffers / loop, memcpy_string / time("BM_EncryptText", size),
                        memcpy_string / time("BM_DecodeText", size));
        }
    }

private:
    using Row = std::map<long, double>;  // size in bytes -> time per iteration

    Row row(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? Row{} : it->second;
    }
    double time(const std::string& name, long size) const {
        const Row r = row(name);
        const auto it = r.find(size);
        return it == r.end() ? 0.0 : it->second;
    }
    static std::string label(long bytes) {
        if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
        if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
        return std::to_string(bytes) + " B";
    }

    std::map<std::string, Row> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Medians of several repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool has_reps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--benchmark_repetitions")) has_reps = true;
    }
    if (!has_reps) {
        args.push_back(reps.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
