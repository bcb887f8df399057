#pragma once
// The figure lines the benchmarks print last: the median of a few timed runs, in milliseconds.
#include <algorithm>
#include <chrono>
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

} // namespace testsupport
