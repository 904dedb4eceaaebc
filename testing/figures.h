// The table the benchmarks print: each figure beside a reference measured in the same run, and
// their ratio, which holds on a noisy machine where an absolute time does not.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void print_header() {
    std::printf("%-44s %10s %10s %7s  %s\n", "measure (medians, ms)", "velantrix", "reference",
                "ratio", "target");
}

// Times in seconds, printed in milliseconds.
inline void print_row(const std::string& what, double ours, double reference, const char* target) {
    std::printf("%-44s %10.1f %10.1f %7.2f  %s\n", what.c_str(), ours * 1e3, reference * 1e3,
                ours / reference, target);
    std::fflush(stdout);
}
