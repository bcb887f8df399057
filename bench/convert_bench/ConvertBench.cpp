// convert_bench INPUT OUTPUT --start SEC --end SEC (--scale PCT | --width W --height H [--stretch]
//               [--x X --y Y]) [--speed PCT] [--step N] [--colors N] [--loop 0|1]
//               [--legacy [--quality PCT]]
// Converts the clip the way the main window does and prints what it took, with the peak memory and
// the most it should be (1.2 x frames x width x height + 100 MB). --legacy converts the way Clipmint
// Legacy's window does (frame list and legacy writer; --colors is rounded to a power of two); its
// memory goal is 400 MB whatever the clip's length.
#include "app/core/Conversion.h"
#include "app/core/VideoNavigation.h"
#include "legacy/core/LegacyConversion.h"
#include "platform/core/Numeric.h"
#include "platform/core/Stream.h"
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFEncoder.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

using namespace clipmint;

namespace {

constexpr long kLegacyRssLimitKb = 400L * 1024;

class HeadlessHost : public IConversionHost {
  public:
    HeadlessHost(TVideoDecoder& decoder, double frameDurationMs)
        : decoder_(decoder), frameDurationMs_(frameDurationMs) {}
    bool SeekToClipStart(TMediaTime target) override {
        return AccurateSeek(decoder_, target, frameDurationMs_, nullptr);
    }
    void UpdateProgress(bool, TConversionStage, int64_t, int64_t) override {}
    bool CancelRequested() override { return false; }
    void GifProgress(TProgressStage, int) override {}

  private:
    TVideoDecoder& decoder_;
    double frameDurationMs_;
};

int Usage() {
    std::fprintf(
        stderr, "usage: convert_bench INPUT OUTPUT --start SEC --end SEC (--scale PCT | --width W --height H "
                "[--stretch] [--x X --y Y]) [--speed PCT] [--step N] [--colors N] [--loop 0|1] "
                "[--legacy [--quality PCT]]\n");
    return 2;
}

// The command line after INPUT and OUTPUT: the two switches that stand alone, and the numbers the
// others give, read once here so the conversion below only asks for them by name.
struct TSwitches {
    bool Stretch = false;
    bool Legacy = false;
    std::map<std::string, double, std::less<>> Numbers;

    double Number(std::string_view name, double fallback) const {
        const auto it = Numbers.find(name);
        return it != Numbers.end() ? it->second : fallback;
    }
};

std::optional<TSwitches> ParseSwitches(int argc, char** argv) {
    TSwitches s;
    for (int i = 3; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--stretch") {
            s.Stretch = true;
        } else if (a == "--legacy") {
            s.Legacy = true;
        } else if (a.starts_with("--") && i + 1 < argc) {
            s.Numbers.insert_or_assign(std::string(a), std::atof(argv[++i]));
        } else {
            return std::nullopt;
        }
    }
    if (!s.Numbers.contains("--start") || !s.Numbers.contains("--end"))
        return std::nullopt;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    ReportFileSizeLimitAsError();
    if (argc < 3)
        return Usage();
    const std::string input = argv[1];
    const std::string output = argv[2];
    const std::optional<TSwitches> switches = ParseSwitches(argc, argv);
    if (!switches)
        return Usage();
    auto number = [&](std::string_view name, double fallback) { return switches->Number(name, fallback); };

    if (!LoadCodecLibraries((std::filesystem::path(argv[0]).parent_path() / "LibAV").string())) {
        std::fprintf(stderr, "convert_bench: the FFmpeg libraries cannot be loaded\n");
        return 1;
    }
    TFFEncoder::MaskFloatingPointExceptions();
    TFFDecoder decoder;
    TVideoStreamInfo video;
    if (!decoder.OpenMediaFile(input) || !decoder.DescribeVideoStream(video) || video.FrameRateNum <= 0) {
        std::fprintf(stderr, "convert_bench: cannot open %s as a video\n", input.c_str());
        return 1;
    }
    TClipInfo clip;
    clip.ClipStart = Round(number("--start", 0) * 1e6);
    clip.ClipEnd = Round(number("--end", 0) * 1e6);
    clip.FrameDurationMs = static_cast<double>(video.FrameRateDen) / video.FrameRateNum * 1000.0;

    TGifOptions o;
    TFrameGeometry& g = o.Geometry;
    g.Scale = static_cast<int>(Round(number("--scale", 100)));
    g.Stretch = switches->Stretch;
    g.Width = static_cast<int>(Round(number("--width", Round(video.Width * g.Scale / 100.0))));
    g.Height = static_cast<int>(Round(number("--height", Round(video.Height * g.Scale / 100.0))));
    g.X = static_cast<int>(Round(number("--x", 0)));
    g.Y = static_cast<int>(Round(number("--y", 0)));
    o.SpeedFactor = SpeedFactorOf(static_cast<int>(Round(number("--speed", 100))));
    o.FrameStep = static_cast<int>(Round(number("--step", 1)));
    o.ColorCount = static_cast<int>(Round(number("--colors", 256)));
    o.Loop = number("--loop", 1) != 0;

    HeadlessHost host(decoder, clip.FrameDurationMs);
    const bool legacyWay = switches->Legacy;
    const auto t0 = std::chrono::steady_clock::now();
    bool written = false;
    TConversionStats stats;
    try {
        if (legacyWay) {
            legacy::TLegacyGifOptions lo;
            lo.Geometry = {g.Stretch, g.Scale, g.Width, g.Height, g.X, g.Y};
            lo.FrameStep = o.FrameStep;
            lo.ColorBits = std::clamp(static_cast<int>(Round(std::log2(std::max(o.ColorCount, 4)))), 2, 8);
            lo.Quality = static_cast<int>(Round(number("--quality", 70)));
            lo.Loop = o.Loop;
            lo.SpeedFactor = o.SpeedFactor;
            legacy::TMultiImageView store;
            written = legacy::ConvertLegacyClip(decoder, host, output,
                                                {clip.ClipStart, clip.ClipEnd, clip.FrameDurationMs / 1000.0},
                                                lo, {}, store);
            stats.FramesWritten = store.ImageTotal();
        } else {
            written = ConvertClip(decoder, host, output, clip, o, {}, &stats);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "convert_bench: %s\n", e.what());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!written) {
        std::fprintf(stderr, "convert_bench: cannot seek to the clip start\n");
        return 1;
    }
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    // The memory goal: the frames' indexes with a fifth more, and 100 MB for the program and the decoder.
    const double indexBytes = static_cast<double>(stats.FramesWritten) * g.Width * g.Height;
    const auto rssLimitKb =
        legacyWay ? kLegacyRssLimitKb : static_cast<long>((1.2 * indexBytes + 100.0 * 1024 * 1024) / 1024);
    std::printf("frames=%d bytes=%lld seconds=%.3f peak_rss_kb=%ld rss_limit_kb=%ld\n", stats.FramesWritten,
                static_cast<long long>(std::filesystem::file_size(output)), seconds, ru.ru_maxrss,
                rssLimitKb);
    return 0;
}
