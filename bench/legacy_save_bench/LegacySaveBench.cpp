// Fills the legacy frame list the way the legacy conversion does (24-bit frames at 8 bits, a delay,
// black as the transparent colour from the second frame on) and saves 100 and then 400 frames of
// 480x270 to a file. Prints each save's time, the file sizes and the peak RSS; the last line is
// "legacy_save_400_vs_100: R", the ratio of the two times (linear about 4, quadratic about 16).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "legacy-gifwriter/MultiImageIO.h"
#include "legacy-gifwriter/MultiImageView.h"

using namespace clipmint;
using namespace clipmint::legacy;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 480, kHeight = 270;

// A scene of soft gradients with a bright block that moves across it, and a dark corner that the
// legacy conversion would have turned black.
TImageBitmap Frame(int i) {
    TImageBitmap b;
    b.Allocate(kWidth, kHeight, TIEPixelFormat::ie24RGB);
    const int bx = (i * 7) % (kWidth - 60), by = (i * 3) % (kHeight - 40);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = row + 3 * x;
            if (x < 40 && y < 30) {
                p[0] = p[1] = p[2] = 0;
            } else if (x >= bx && x < bx + 60 && y >= by && y < by + 40) {
                p[0] = static_cast<uint8_t>(40 + x - bx);
                p[1] = 220;
                p[2] = static_cast<uint8_t>(250 - (y - by));
            } else {
                p[0] = static_cast<uint8_t>(x * 255 / kWidth);
                p[1] = static_cast<uint8_t>((y * 255 / kHeight + i) & 0xFF);
                p[2] = static_cast<uint8_t>(((x + y) / 3 + 2 * i) & 0xFF);
            }
        }
    }
    return b;
}

double SaveSeconds(int frames, const std::string& file) {
    TMultiImageView list;
    for (int i = 0; i < frames; ++i) {
        const int k = list.AppendEmptyImage();
        list.PutImage(k, Frame(i));
        TIOParams& p = list.ImageParams(k);
        p.BitsPerSample = 8;
        p.GifDelay = 4;
        p.GifTransparent = i > 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    list.MultiIO().SaveFramesToGIFFile(file);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("clipmint-legacy-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string small = (dir / "100.gif").string(), large = (dir / "400.gif").string();
    const double t100 = SaveSeconds(100, small);
    const double t400 = SaveSeconds(400, large);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("frames: %dx%d, 24-bit, saved at 8 bits per pixel\n", kWidth, kHeight);
    std::printf("save of 100 frames: %.3f s, %ju bytes\n", t100,
                static_cast<uintmax_t>(fs::file_size(small)));
    std::printf("save of 400 frames: %.3f s, %ju bytes\n", t400,
                static_cast<uintmax_t>(fs::file_size(large)));
    std::printf("peak RSS: %.1f MB (frame list budget %.0f MB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<double>(kFrameListMemoryBudget) / (1024.0 * 1024.0));
    fs::remove_all(dir);
    std::printf("legacy_save_400_vs_100: %.2f\n", t400 / t100);
    return 0;
}
