// What the window benchmarks print: the median and 99th percentile of the frame times, the
// time from launch to the first frame on screen, and the resident memory while the program
// still runs. Header-only, shared by bare_window and window_play.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace mv::bench {

struct Memory {
    double rssMb = 0.0;   // resident now (VmRSS)
    double peakMb = 0.0;  // the most resident so far (VmHWM)
};

// This process's memory in MB, 0 where unknown.
inline Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        double kb = 0.0;
        if (std::sscanf(line.c_str(), "VmRSS: %lf kB", &kb) == 1)
            m.rssMb = kb / 1024.0;
        else if (std::sscanf(line.c_str(), "VmHWM: %lf kB", &kb) == 1)
            m.peakMb = kb / 1024.0;
    }
    return m;
}

// Seconds since the launcher set MIRVANE_BENCH_T0 (nanoseconds of the system clock, as
// `date +%s%N` prints them) just before starting this program; negative when it is not set.
inline double SecondsSinceLaunch() {
    const char* t0 = std::getenv("MIRVANE_BENCH_T0");
    if (!t0 || !*t0)
        return -1.0;
    const double start = std::strtod(t0, nullptr) * 1e-9;
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return now - start;
}

// The value at fraction `q` of the sorted times by the nearest-rank rule (q 0.5: the median).
inline double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty())
        return 0.0;
    const double rank = std::ceil(q * static_cast<double>(sorted.size()));
    const std::size_t i = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(i, sorted.size() - 1)];
}

// One line for people, then one of key=value pairs for tools/window_bench.sh. `kind` names
// the program ("game" or "bare"), `preset` the quality preset (0 for the bare window),
// `seconds` the frame times, `firstFrame` the launch-to-first-frame time (negative: unknown).
inline void PrintFrameStats(const char* what, const char* kind, int preset,
                            std::vector<double> seconds, double firstFrame, Memory memory) {
    std::sort(seconds.begin(), seconds.end());
    const double median = 1000.0 * Percentile(seconds, 0.5);
    const double p99 = 1000.0 * Percentile(seconds, 0.99);
    std::printf(
        "%s: %zu frames, median %.2f ms, p99 %.2f ms, first frame %.3f s, VmRSS %.1f MB "
        "(peak %.1f MB)\n",
        what, seconds.size(), median, p99, firstFrame, memory.rssMb, memory.peakMb);
    std::printf(
        "RESULT kind=%s preset=%d median_ms=%.3f p99_ms=%.3f first_s=%.4f rss_mb=%.1f "
        "peak_mb=%.1f\n",
        kind, preset, median, p99, firstFrame, memory.rssMb, memory.peakMb);
    std::fflush(stdout);
}

}  // namespace mv::bench
