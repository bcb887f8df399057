// Clipmint's own files must not change when the codec learns to handle other tools' GIFs: fixed
// clips built, optimised and saved the way the conversion does it are pinned by a checksum of the
// written file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifImage.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

namespace {

constexpr uint8_t kConverterOptions = foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables;

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A fixed pseudo-random sequence, so the clips are the same on every machine.
struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

struct PinnedFrame {
    std::vector<uint8_t> pixels;
    TPalette palette; // 256 entries, as the colour reduction leaves it
    uint16_t delay;
};

TPalette PaletteOf(uint32_t seed, int used) {
    Lcg r{seed};
    TPalette pal;
    for (int i = 0; i < 256; ++i) {
        if (i < used)
            pal.push_back({static_cast<uint8_t>(r.Next()), static_cast<uint8_t>(r.Next()),
                           static_cast<uint8_t>(r.Next()), 0});
        else
            pal.push_back({0, 0, 0, 0});
    }
    return pal;
}

// A background of diagonal bands with a dithered-looking square that moves, over `used` colours.
std::vector<uint8_t> Scene(int w, int h, int used, int squareX, int squareY, uint32_t noiseSeed) {
    std::vector<uint8_t> p(static_cast<size_t>(w * h));
    Lcg r{noiseSeed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = static_cast<uint8_t>(((x + y) / 4) % (used / 2));
            if (x >= squareX && x < squareX + 12 && y >= squareY && y < squareY + 10)
                v = static_cast<uint8_t>(used / 2 + r.Next() % (used / 2));
            p[static_cast<size_t>(y * w + x)] = v;
        }
    return p;
}

// Builds the clip as the conversion does: 8-bit frames added one by one, the loop block on the first
// frame (or a count of 1 on the last without Loop), the delay block after it; then optimised and saved.
std::string ConvertedFile(int w, int h, const std::vector<PinnedFrame>& frames, bool loop) {
    TGIFImage gif;
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        const PinnedFrame& pf = frames[static_cast<size_t>(i)];
        TBitmap b(w, h, TPixelFormat::pf8bit);
        b.SetPalette(pf.palette);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.ScanLine(y)[x] = pf.pixels[static_cast<size_t>(y * w + x)];
        TGIFSubImage& f = gif.FrameAt(gif.AddFrame(b));
        if ((loop && i == 0) || (!loop && i == n - 1)) {
            auto ext = std::make_unique<TGIFAppExtNSLoop>(f);
            ext->LoopCount = loop ? 0 : 1;
            f.Extensions().AppendItem(std::move(ext));
        }
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetFrameDelay(pf.delay);
        f.Extensions().AppendItem(std::move(gce));
    }
    gif.OptimizeFrames(kConverterOptions, plTrueColor);
    testsupport::TempDir dir;
    gif.SaveToFile(dir.file("clip.gif"));
    return testsupport::ReadFile(dir.file("clip.gif"));
}

// 64 colours on one shared palette: a moving square, a repeated frame, a frame that uses every
// entry of the table, a return to the first picture.
std::vector<PinnedFrame> SharedPaletteClip(int w, int h) {
    const TPalette pal = PaletteOf(7, 64);
    std::vector<PinnedFrame> f;
    for (int i = 0; i < 5; ++i)
        f.push_back({Scene(w, h, 64, 4 + i * 6, 3 + i * 3, 100u + static_cast<uint32_t>(i)), pal,
                     static_cast<uint16_t>(4 + i % 2)});
    f.push_back(f.back());
    f.back().delay = 7;
    TPalette full = PaletteOf(9, 256);
    std::vector<uint8_t> all(static_cast<size_t>(w * h));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>((i * 11) % 256);
    f.push_back({all, full, 3});
    f.push_back(f.front());
    return f;
}

// 16 colours with a new palette on every frame (each frame quantised on its own), a partly still picture.
std::vector<PinnedFrame> OwnPaletteClip(int w, int h) {
    std::vector<PinnedFrame> f;
    for (int i = 0; i < 6; ++i) {
        const uint32_t palSeed = i < 3 ? 21u : 21u + static_cast<uint32_t>(i);
        f.push_back({Scene(w, h, 16, 30 - i * 4, 10, 300u + static_cast<uint32_t>(i % 4)),
                     PaletteOf(palSeed, 16), static_cast<uint16_t>(i == 5 ? 0 : 10)});
    }
    return f;
}

} // namespace

TEST(ConverterOutput, FixedClipsKeepTheirBytes) {
    struct Case {
        const char* name;
        std::vector<PinnedFrame> frames;
        bool loop;
        size_t size;
        uint64_t checksum;
    };
    const int w = 48, h = 32;
    const Case cases[] = {
        {"shared palette, loop", SharedPaletteClip(w, h), true, 4730, 0x989b941eb7c01897ULL},
        {"shared palette, no loop", SharedPaletteClip(w, h), false, 4711, 0xd5531a63ac89f8d1ULL},
        {"own palettes, loop", OwnPaletteClip(w, h), true, 2279, 0xb256e03e81596247ULL},
    };
    for (const Case& c : cases) {
        const std::string bytes = ConvertedFile(w, h, c.frames, c.loop);
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(Fnv1a(bytes), c.checksum) << c.name << std::hex << " 0x" << Fnv1a(bytes);
    }
}
