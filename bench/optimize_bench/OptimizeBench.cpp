// Builds an animation the way the converter does (8-bit frames with 256-entry tables, a delay on
// every frame, a loop block on the first), saves it unoptimised, then optimises and saves it, and
// runs gifsicle -O3 on the unoptimised file. Prints sizes and times; the last line is
// "optimized_size_vs_gifsicle_O3: R" (our bytes / gifsicle's bytes, lower is better).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "gifcodec/GifImage.h"

using namespace clipmint;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 480, kHeight = 270, kFrames = 120, kDelay = 4;

// A still scene: soft diagonal bands with a little texture, in 200 colours.
uint8_t Background(int x, int y, int scene) {
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                       static_cast<unsigned>(scene) * 83492791u;
    const int texture = (h >> 13) % 3 == 0 ? 1 : 0;
    return static_cast<uint8_t>((x / 6 + y / 5 + scene * 41 + texture) % 200);
}

TBitmap Frame(int i, const TPalette& palette) {
    TBitmap b(kWidth, kHeight, TPixelFormat::pf8bit);
    b.SetPalette(palette);
    const int scene = i / 40; // a full change every 40 frames
    // A 48x48 object with its own 56 colours moves 5 pixels right and 2 down a frame.
    const int ox = (i * 5) % (kWidth - 48), oy = 30 + (i * 2) % (kHeight - 90);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const bool inObject = x >= ox && x < ox + 48 && y >= oy && y < oy + 48;
            row[x] = inObject ? static_cast<uint8_t>(200 + ((x - ox) / 6 + (y - oy) / 7) % 56)
                              : Background(x, y, scene);
        }
    }
    return b;
}

std::unique_ptr<TGIFImage> BuildAnimation() {
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>((i * 97) & 0xFF), 0});
    auto image = std::make_unique<TGIFImage>();
    for (int i = 0; i < kFrames; ++i) {
        TGIFSubImage& f = image->FrameAt(image->AddFrame(Frame(i, palette)));
        if (i == 0)
            f.Extensions().AppendItem(std::make_unique<TGIFAppExtNSLoop>(f));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetFrameDelay(kDelay);
        f.Extensions().AppendItem(std::move(gce));
    }
    return image;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("clipmint-optimize-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string plain = (dir / "plain.gif").string(), ours = (dir / "ours.gif").string(),
                      theirs = (dir / "gifsicle.gif").string();

    BuildAnimation()->SaveToFile(plain);

    auto image = BuildAnimation();
    const auto t0 = std::chrono::steady_clock::now();
    image->OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, plTrueColor);
    image->SaveToFile(ours);
    const double ourSeconds = Seconds(std::chrono::steady_clock::now() - t0);

    const auto t1 = std::chrono::steady_clock::now();
    const std::string cmd = "gifsicle -O3 '" + plain + "' -o '" + theirs + "'";
    const int rc = std::system(cmd.c_str());
    const double theirSeconds = Seconds(std::chrono::steady_clock::now() - t1);
    if (rc != 0) {
        std::fprintf(stderr, "gifsicle failed (%d)\n", rc);
        return 1;
    }

    const auto plainBytes = fs::file_size(plain), ourBytes = fs::file_size(ours),
               theirBytes = fs::file_size(theirs);
    std::printf("animation: %d frames of %dx%d, a moving object over a still background, full changes every "
                "40 frames\n",
                kFrames, kWidth, kHeight);
    std::printf("unoptimised bytes: %ju\n", static_cast<uintmax_t>(plainBytes));
    std::printf("optimised bytes (ours): %ju, frames left: %d\n", static_cast<uintmax_t>(ourBytes),
                image->FrameCount());
    std::printf("gifsicle -O3 bytes: %ju\n", static_cast<uintmax_t>(theirBytes));
    std::printf("time optimise+save (ours): %.3f s; gifsicle -O3: %.3f s; ours/gifsicle: %.2f\n", ourSeconds,
                theirSeconds, ourSeconds / theirSeconds);
    fs::remove_all(dir);
    std::printf("optimized_size_vs_gifsicle_O3: %.3f\n",
                static_cast<double>(ourBytes) / static_cast<double>(theirBytes));
    return 0;
}
