#pragma once
// Timing for the benchmarks: the median of a few timed runs, in milliseconds, for the figure lines
// they print last; and the processor time of a stage, which the benchmarks report and the tests of how
// a cost grows compare.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace testsupport {

inline double MedianMs(const std::function<void()>& run, int runs = 9) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Processor seconds of this process, all its threads, since start (a std::clock() reading): a busy
// machine stretches wall time, not these.
inline double CpuSecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

} // namespace testsupport
