// SPDX-License-Identifier: MIT
// Throughput of encrypt_text and decode_text next to a plain loop that shifts 32-byte blocks into
// a string sized once, built in this file with the same flags and measured in the same run.
// Ratio = plain loop time / cipher time, so 1.0 means as fast as the plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// The reference: the shift pattern of one block, added block by block, the rest byte by byte.
void plain_loop(const unsigned char* __restrict in, unsigned char* __restrict out, std::size_t n,
                std::uint8_t odd, std::uint8_t even) {
    constexpr std::size_t block = 32;
    unsigned char pattern[block];
    for (std::size_t j = 0; j < block; ++j) pattern[j] = j % 2 == 0 ? odd : even;
    std::size_t i = 0;
    for (; i + block <= n; i += block) {
        for (std::size_t j = 0; j < block; ++j) {
            out[i + j] = static_cast<unsigned char>(in[i + j] + pattern[j]);
        }
    }
    for (; i < n; ++i) out[i] = static_cast<unsigned char>(in[i] + (i % 2 == 0 ? odd : even));
}

std::string plain_encrypt(std::string_view text, std::int32_t key) {
    std::string out;
    const std::size_t n = text.size();
    out.resize_and_overwrite(n, [&](char* bytes, std::size_t /*capacity*/) {
        plain_loop(reinterpret_cast<const unsigned char*>(text.data()),
                   reinterpret_cast<unsigned char*>(bytes), n, position_shift(key, 1),
                   position_shift(key, 2));
        return n;
    });
    return out;
}

// Each one makes a new text from one the caller keeps, as the window calls the cipher.
template <std::string (*Transform)(std::string_view, std::int32_t)>
void BM_Transform(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string src = random_text(n);
    for (auto _ : state) {
        std::string out = Transform(src, kKey);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(n));
}

// Load elsewhere on the machine only ever adds time, so the fastest repetition is the figure
// that holds from run to run; the median is printed beside it.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

#define VELANTRIX_SIZES \
    Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime()->ComputeStatistics("min", fastest)
BENCHMARK(BM_Transform<plain_encrypt>)->Name("PlainLoop")->VELANTRIX_SIZES;
BENCHMARK(BM_Transform<encrypt_text>)->Name("Encrypt")->VELANTRIX_SIZES;
BENCHMARK(BM_Transform<decode_text>)->Name("Decode")->VELANTRIX_SIZES;
#undef VELANTRIX_SIZES

// Keeps the fastest repetition's (or the single run's) time per iteration of each benchmark and
// size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool min = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (!run.error_occurred && (single || min)) {
                times_[run.run_name.function_name][std::stol(run.run_name.args)] =
                    run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-10s | %-17s | %-16s\n", "size", "encrypt/plain loop", "decode/plain loop");
        for (const auto& [size, plain] : row("PlainLoop")) {
            std::printf("%-10s | %18.3f | %16.3f\n", label(size).c_str(),
                        plain / time("Encrypt", size), plain / time("Decode", size));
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
    // The figures compare like with like only if both make the same bytes.
    const std::string probe = random_text(1000);
    if (encrypt_text(probe, kKey) != plain_encrypt(probe, kKey)) {
        std::fprintf(stderr, "encrypt_text and the plain loop disagree\n");
        return 1;
    }
    // Several repetitions, run in shuffled order so that a burst of load elsewhere falls on all
    // three alike, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=9";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string shuffled = "--benchmark_enable_random_interleaving=true";
    bool has_reps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--benchmark_repetitions")) has_reps = true;
    }
    if (!has_reps) {
        args.push_back(reps.data());
        args.push_back(aggregates.data());
        args.push_back(shuffled.data());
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
