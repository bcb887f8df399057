// Encodes the same 640×360 frames of 256-colour indexes with our LZW encoder, with giflib's and with
// our run-length encoder, and reports how many times faster our LZW is than giflib's, and the run-length
// encoder's time as a share of our LZW's.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gifcodec/LzwEncoder.h"
#include "gifcodec/RleEncoder.h"
#include "platform/core/Stream.h"

using namespace clipmint;

namespace {

// Every frame holds 640 x 360 = 230400 indexes, one byte each.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Returns one frame per kind: "noise" from a fixed seed, so every call gives the same bytes,
// "gradient", and for any other name a flat frame of index 42.
std::vector<uint8_t> MakeFrame(const std::string& kind) {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight);
    if (kind == "noise") {
        std::mt19937 rng(12345);
        for (auto& v : p)
            v = static_cast<uint8_t>(rng() & 0xFF);
    } else if (kind == "gradient") {
        // A smooth diagonal ramp over 256 colours, ordered-dithered the way a reduced video frame is.
        static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The ramp is (x + y) * 4080 / 1000 plus a 4 x 4 threshold, divided by 16: at 0,0
                // it is 0; at 639,359 it is (4071 + 5) / 16 = 254, and the largest threshold, 15,
                // gives 4086 / 16 = 255.
                const int v = ((x + y) * 255 * 16 / (kWidth + kHeight) + kBayer[y & 3][x & 3]) / 16;
                p[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(std::min(v, 255));
            }
    } else {
        std::fill(p.begin(), p.end(), uint8_t{42});
    }
    return p;
}

// Pixels arrive by value; each iteration empties and rewinds the stream and builds a fresh
// encoder, so encoder setup is timed too and output never piles up across iterations.
template <typename Encoder> void EncodeOurs(benchmark::State& state, std::vector<uint8_t> pixels) {
    TMemoryStream out;
    for (auto _ : state) {
        out.SetSize(0);
        out.SetPosition(0);
        Encoder encoder;
        encoder.EncodeImage(out, 8, kWidth, kHeight, false, pixels, 256);
        benchmark::DoNotOptimize(out.Memory());
    }
    // Items are pixels, so the report shows pixels per second; bytes_out is the size left by the
    // last iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
    state.counters["bytes_out"] = static_cast<double>(out.Size());
}

// giflib's output callback: appends all n bytes to the vector held in UserData and reports all of
// them written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
    v->insert(v->end(), data, data + n);
    return n;
}

void EncodeGiflib(benchmark::State& state, std::vector<uint8_t> pixels) {
    std::vector<uint8_t> out;
    // clear() keeps this capacity, so later iterations append into room reserved before timing.
    out.reserve(pixels.size() * 2);
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    for (auto _ : state) {
        out.clear();
        int err = 0;
        GifFileType* gif = EGifOpen(&out, WriteToVector, &err);
        // The colour map is made and freed inside the loop, so its cost is timed along with
        // giflib's encoding.
        ColorMapObject* map = GifMakeMapObject(256, colors);
        // The && chain stops at the first failed open, map or descriptor, leaving ok false and
        // skipping every row.
        bool ok = gif && map && EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map) == GIF_OK;
        for (int y = 0; ok && y < kHeight; ++y)
            ok = EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * kWidth, kWidth) == GIF_OK;
        GifFreeMapObject(map);
        if (gif)
            EGifCloseFile(gif, &err);
        // A failure marks the benchmark as errored and ends its loop; the reporter then ignores
        // its runs.
        if (!ok) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
    state.counters["bytes_out"] = static_cast<double>(out.size());
}

// Prints as the console does and keeps each benchmark's time per iteration: the median over the
// repetitions when there are several, else the mean of its runs.
class CollectingReporter final : public benchmark::ConsoleReporter {
  public:
    // A median aggregate wins over the mean of iteration runs; 0 means the name never ran without
    // error, which main treats as missing.
    double TimeOf(const std::string& name) const {
        if (const auto m = medians_.find(name); m != medians_.end())
            return m->second;
        if (const auto t = totals_.find(name); t != totals_.end())
            return t->second.first / t->second.second;
        return 0;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Iteration) {
                // Adjusted times are in each benchmark's unit, microseconds for every registered
                // one, so the names compare directly.
                totals_[name].first += r.GetAdjustedRealTime();
                totals_[name].second += 1;
            } else if (r.aggregate_name == "median") {
                medians_[name] = r.GetAdjustedRealTime();
            }
        }
        // Forwarded after collecting, so the console output is unchanged.
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    std::map<std::string, std::pair<double, int>> totals_;
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    const char* kinds[] = {"noise", "gradient", "flat"};
    for (const char* kind : kinds) {
        // Each benchmark gets its own frame, made here at registration and outside the timing.
        benchmark::RegisterBenchmark((std::string("ours/") + kind).c_str(), EncodeOurs<TLZWEncoder>,
                                     MakeFrame(kind))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("rle/") + kind).c_str(), EncodeOurs<TRLEEncoder>,
                                     MakeFrame(kind))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("giflib/") + kind).c_str(), EncodeGiflib, MakeFrame(kind))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Geometric means over the three frames: our LZW against giflib's (higher is better), and the
    // run-length encoder's time against our LZW's (lower is better).
    double lzwLogSum = 0, rleLogSum = 0;
    // Geometric means of the per-frame ratios: ratios 2 and 8 give exp((ln 2 + ln 8) / 2) = 4.
    int lzwCases = 0, rleCases = 0;
    for (const char* kind : kinds) {
        const double ours = reporter.TimeOf(std::string("ours/") + kind);
        const double theirs = reporter.TimeOf(std::string("giflib/") + kind);
        const double rle = reporter.TimeOf(std::string("rle/") + kind);
        // The run-length figure needs only our LZW and run-length times, so it still prints when
        // giflib's run failed.
        if (ours > 0 && rle > 0) {
            std::printf("%s: run-length takes %.2f times our LZW's time\n", kind, rle / ours);
            rleLogSum += std::log(rle / ours);
            ++rleCases;
        }
        if (ours <= 0 || theirs <= 0)
            continue;
        // Both sides encode the same pixel count, so the time ratio is the throughput ratio:
        // giflib 900 µs against ours 300 µs gives 3.00.
        const double ratio = theirs / ours;
        std::printf("%s: ours is %.2f times giflib's throughput\n", kind, ratio);
        lzwLogSum += std::log(ratio);
        ++lzwCases;
    }
    if (rleCases == 0)
        std::printf("rle_encode_vs_lzw: n/a\n");
    else
        std::printf("rle_encode_vs_lzw: %.2f\n", std::exp(rleLogSum / rleCases));
    // Exit status is 1 if either mean has no case, even though the run-length line is printed
    // first.
    if (lzwCases == 0 || rleCases == 0) {
        std::printf("lzw_encode_vs_giflib: n/a\n");
        return 1;
    }
    std::printf("lzw_encode_vs_giflib: %.2f\n", std::exp(lzwLogSum / lzwCases));
    return 0;
}
