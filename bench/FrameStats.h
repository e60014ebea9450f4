// What the window benchmarks print: the median and 99th percentile of the frame times and the
// resident memory at the end of the run. Header-only, shared by bare_window and window_play.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mv::bench {

// The resident and peak resident memory of this process in MB (VmRSS, VmHWM), 0 if unknown.
inline void ReadMemory(double& rssMb, double& peakMb) {
    rssMb = peakMb = 0.0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        double kb = 0.0;
        if (std::sscanf(line.c_str(), "VmRSS: %lf kB", &kb) == 1)
            rssMb = kb / 1024.0;
        else if (std::sscanf(line.c_str(), "VmHWM: %lf kB", &kb) == 1)
            peakMb = kb / 1024.0;
    }
}

// The value at fraction `q` of the sorted times by the nearest-rank rule (q 0.5: the median).
inline double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty())
        return 0.0;
    const double rank = std::ceil(q * static_cast<double>(sorted.size()));
    const std::size_t i = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(i, sorted.size() - 1)];
}

// One line of figures; `seconds` are the frame times.
inline void PrintFrameStats(const char* what, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    double rss = 0.0, peak = 0.0;
    ReadMemory(rss, peak);
    std::printf("%s: %zu frames, median %.2f ms, p99 %.2f ms, VmRSS %.1f MB (peak %.1f MB)\n", what,
                seconds.size(), 1000.0 * Percentile(seconds, 0.5),
                1000.0 * Percentile(seconds, 0.99), rss, peak);
    std::fflush(stdout);
}

}  // namespace mv::bench
