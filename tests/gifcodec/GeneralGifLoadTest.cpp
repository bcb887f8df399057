// Reading GIFs that Clipmint does not write itself: a global table smaller than the local ones, two
// graphic control blocks before one image, no colour table at all, frames whose data end early, and
// the pixel budget of a whole image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "gifcodec/LzwEncoder.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/gifcodec/LoadsLikeGiflib.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

void Put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// "GIF89a" and a logical screen of w x h with a global table of 2^bits entries (none for 0).
Bytes Header(int w, int h, int bits) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.push_back(bits > 0 ? static_cast<uint8_t>(0x80 | (bits - 1) | ((bits - 1) << 4)) : 0);
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < (bits > 0 ? 1 << bits : 0); ++i)
        b.insert(b.end(),
                 {static_cast<uint8_t>(i * 9), static_cast<uint8_t>(200 - i), static_cast<uint8_t>(i)});
    return b;
}

// An image of w x h at 0,0 (with a local table of 2^localBits entries, none for 0) whose pixels are
// the given indexes, encoded by our own writer.
Bytes Image(int w, int h, int localBits, const Bytes& pixels, int codeBits) {
    Bytes b = {0x2C};
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, w);
    Put16(b, h);
    b.push_back(localBits > 0 ? static_cast<uint8_t>(0x80 | (localBits - 1)) : 0);
    for (int i = 0; i < (localBits > 0 ? 1 << localBits : 0); ++i)
        b.insert(b.end(), {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 77});
    TMemoryStream ms;
    TLZWEncoder encoder;
    encoder.EncodeImage(ms, static_cast<uint8_t>(codeBits), w, h, false, pixels, 1 << codeBits);
    const Bytes data = ms.Bytes();
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Gce(uint8_t flags, int delay, uint8_t index) {
    return {0x21, 0xF9, 4, flags, static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8), index, 0};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Ramp(int n, int colors) {
    Bytes p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[static_cast<size_t>(i)] = static_cast<uint8_t>(i % colors);
    return p;
}

Bytes Resaved(const Bytes& file, bool optimise) {
    TGIFImage image;
    auto in = giftest::StreamOf(file);
    image.LoadFromStream(*in);
    if (optimise)
        image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
    return giftest::Saved(image);
}

// What a file shows as giflib reads it: each frame drawn over the screen (transparent at the start),
// the picture then shown (0x01RRGGBB per pixel, 0 where nothing is drawn) with its delay, and the
// frame's disposal applied after it.
struct Shot {
    std::vector<uint32_t> picture;
    int delay;
};

std::vector<Shot> PlayedByGiflib(const Bytes& file) {
    const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(file);
    EXPECT_EQ(g.error, "");
    const int w = g.screenWidth, h = g.screenHeight;
    std::vector<uint32_t> screen(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<Shot> shots;
    for (const giflibtest::SlurpedFrame& f : g.frames) {
        const std::vector<uint32_t> before = screen;
        auto each = [&](const std::function<void(size_t screenAt, size_t frameAt)>& fn) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    if (f.left + x < w && f.top + y < h)
                        fn(static_cast<size_t>((f.top + y) * w + f.left + x),
                           static_cast<size_t>(y * f.width + x));
        };
        each([&](size_t s, size_t p) {
            if (f.indexes[p] != f.transparent)
                screen[s] = 0x01000000u | f.rgb[p];
        });
        shots.push_back({screen, std::max(f.delay, 0)});
        if (f.disposal == 2)
            each([&](size_t s, size_t) { screen[s] = 0; });
        else if (f.disposal == 3)
            screen = before;
    }
    return shots;
}

// The pictures are the same; so are the delays, which count only when there is more than one picture.
void ExpectSamePlay(const std::vector<Shot>& expected, const std::vector<Shot>& actual,
                    const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].picture, expected[i].picture) << what << ", picture " << i;
        if (expected.size() > 1) {
            EXPECT_EQ(actual[i].delay, expected[i].delay) << what << ", picture " << i;
        }
    }
}

} // namespace

TEST(GeneralGifLoad, GlobalTableSmallerThanLocalTablesIsWrittenAsDeclared) {
    // A 2-entry global table, a frame with a 16-entry local table, a frame on the global table.
    const Bytes file = Cat({Header(6, 4, 1),
                            Image(6, 4, 4, Ramp(24, 16), 4),
                            Gce(0, 5, 0),
                            Image(6, 4, 0, Ramp(24, 2), 2),
                            {0x3B}});
    const giflibtest::SlurpedFile original = giflibtest::SlurpWithGiflib(file);
    ASSERT_EQ(original.error, "");
    for (bool optimise : {false, true}) {
        const Bytes saved = Resaved(file, optimise);
        // The size field of the screen descriptor announces exactly the entries that follow.
        ASSERT_GE(saved.size(), 13u);
        ASSERT_TRUE(saved[10] & 0x80);
        EXPECT_EQ(saved[10] & 7, 0) << "optimised: " << optimise;
        const giflibtest::SlurpedFile back = giflibtest::SlurpWithGiflib(saved);
        ASSERT_EQ(back.error, "") << "optimised: " << optimise;
        ASSERT_EQ(back.frames.size(), 2u);
        EXPECT_EQ(back.frames[0].rgb, original.frames[0].rgb);
        if (!optimise) {
            EXPECT_EQ(back.frames[1].rgb, original.frames[1].rgb);
        }
    }
}

TEST(GeneralGifLoad, TransparencyComesFromTheLinkedGraphicControlBlock) {
    struct Case {
        const char* name;
        Bytes first, second;
        int transparent; // -1 for opaque
        int delay;
    };
    const Case cases[] = {
        {"second block transparent", Gce(0, 7, 2), Gce(1, 9, 5), -1, 7},
        {"first block transparent", Gce(1, 7, 2), Gce(0, 9, 5), 2, 7},
    };
    for (const Case& c : cases) {
        const Bytes file = Cat({Header(4, 2, 3), c.first, c.second, Image(4, 2, 0, Ramp(8, 8), 3), {0x3B}});
        TGIFImage image;
        auto in = giftest::StreamOf(file);
        image.LoadFromStream(*in);
        ASSERT_EQ(image.FrameCount(), 1) << c.name;
        TGIFSubImage& f = image.FrameAt(0);
        EXPECT_EQ(f.HasTransparency() ? f.GraphicControl()->TransparentIndex() : -1, c.transparent) << c.name;
        EXPECT_EQ(f.GraphicControl()->FrameDelay(), c.delay) << c.name;
        // The unlinked block going does not touch the frame's transparency.
        f.Extensions().DeleteItem(1);
        EXPECT_EQ(f.HasTransparency() ? f.GraphicControl()->TransparentIndex() : -1, c.transparent) << c.name;
    }
}

TEST(GeneralGifLoad, SecondGraphicControlBlockNeverTakesOverWhenOptimised) {
    // The first block is the one giflib (and our reader) follows: opaque, with a delay. The second one,
    // transparent through entry 0, must not become the frame's block when the first one goes, nor
    // name another colour once the table is sorted by use (0 is the least used colour here).
    const Bytes pixels = {0, 1, 1, 2, 2, 2};
    const Bytes blocks = Cat({Gce(0, 10, 0), Gce(1, 20, 0)});
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"one frame", Cat({Header(6, 1, 3), blocks, Image(6, 1, 0, pixels, 3), {0x3B}})},
        {"first of two frames, shown for no time", Cat({Header(6, 1, 3),
                                                        Gce(0, 0, 0),
                                                        Gce(1, 20, 0),
                                                        Image(6, 1, 0, pixels, 3),
                                                        Gce(0, 10, 0),
                                                        Image(6, 1, 0, Bytes(6, 3), 3),
                                                        {0x3B}})},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(giflibtest::SlurpWithGiflib(c.file).error, "") << c.name;
        ExpectSamePlay(PlayedByGiflib(c.file), PlayedByGiflib(Resaved(c.file, true)), c.name);

        // Sorting alone: the second block still names the colour it named.
        TGIFImage image;
        auto in = giftest::StreamOf(c.file);
        image.LoadFromStream(*in);
        TGIFSubImage& f = image.FrameAt(0);
        auto& second = dynamic_cast<TGIFGraphicControlExtension&>(f.Extensions().ExtensionAt(1));
        const TColor named = f.EffectiveColorMap().ColorAt(second.TransparentIndex());
        const TColor first = f.EffectiveColorMap().ColorAt(0);
        image.OptimizeFrames(foSortTables, 0);
        EXPECT_NE(f.EffectiveColorMap().ColorAt(0), first) << c.name; // the table was sorted
        EXPECT_EQ(f.EffectiveColorMap().ColorAt(second.TransparentIndex()), named) << c.name;
    }
}

TEST(GeneralGifLoad, FileWithoutColourTablesSavesWithAGreyRamp) {
    const Bytes file = Cat({Header(5, 3, 0), Image(5, 3, 0, Ramp(15, 6), 3), {0x3B}});
    ASSERT_EQ(giflibtest::SlurpWithGiflib(file).error, "");
    for (bool optimise : {false, true}) {
        const Bytes saved = Resaved(file, optimise);
        const giflibtest::SlurpedFile back = giflibtest::SlurpWithGiflib(saved);
        ASSERT_EQ(back.error, "") << "optimised: " << optimise;
        ASSERT_TRUE(back.hasGlobalMap);
        ASSERT_EQ(back.frames.size(), 1u);
        // Entries 0..5 of an 8-entry grey ramp, in the order the pixels use them.
        std::vector<uint32_t> greys;
        for (int i = 0; i < 15; ++i) {
            const uint32_t v = static_cast<uint32_t>((i % 6) * 255 / 7);
            greys.push_back(v << 16 | v << 8 | v);
        }
        EXPECT_EQ(back.frames[0].rgb, greys) << "optimised: " << optimise;
    }
}

TEST(GeneralGifLoad, FrameWhoseDataEndEarlyIsRefused) {
    const Bytes whole = Cat({Header(8, 8, 2), Image(8, 8, 0, Ramp(64, 4), 2)});
    const Bytes secondFrame =
        Cat({Header(8, 8, 2), Image(8, 8, 0, Ramp(64, 4), 2), Image(8, 8, 0, Ramp(64, 3), 2)});
    struct Case {
        const char* name;
        Bytes file;
        int framesKept;
    };
    const Case cases[] = {
        {"cut inside the data", Bytes(whole.begin(), whole.end() - 4), 0},
        {"no data at all", Cat({Header(8, 8, 2), {0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0}}), 0},
        // Clear, one pixel and the end code, then the terminator: 63 pixels missing.
        {"end code after one pixel",
         Cat({Header(8, 8, 2), {0x2C, 0, 0, 0, 0, 8, 0, 8, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}}), 0},
        {"second frame cut", Bytes(secondFrame.begin(), secondFrame.end() - 3), 1},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        auto in = giftest::StreamOf(c.file);
        EXPECT_EQ(giftest::GifErrorOf([&] { image.LoadFromStream(*in); }), "Premature end of data") << c.name;
        EXPECT_EQ(image.FrameCount(), c.framesKept) << c.name;
        EXPECT_EQ(in->Position(), 0) << c.name;
    }
}

TEST(GeneralGifLoad, FramesBeyondThePixelBudgetAreRefusedBeforeReading) {
    const Bytes frame = Image(20, 10, 1, Ramp(200, 2), 2);
    TGIFImage image;
    TGIFSubImage f(&image);
    auto tight = giftest::StreamOf(frame);
    EXPECT_EQ(giftest::GifErrorOf([&] { f.LoadFromStream(*tight, 199); }),
              "Image frames exceed the memory limit");
    EXPECT_EQ(f.PixelBytes(), 0);
    auto enough = giftest::StreamOf(frame);
    f.LoadFromStream(*enough, 200);
    EXPECT_EQ(f.PixelBytes(), 200);

    // A caller lowers the budget of a whole load; it is never raised beyond the limit.
    const Bytes twoFrames = Cat({Header(20, 10, 1), frame, frame, {0x3B}});
    for (const auto& [budget, error] :
         {std::pair<uint64_t, const char*>{400, ""}, {399, "Image frames exceed the memory limit"}}) {
        TGIFImage limited;
        limited.SetPixelBudget(budget);
        auto in = giftest::StreamOf(twoFrames);
        EXPECT_EQ(giftest::GifErrorOf([&] { limited.LoadFromStream(*in); }), error) << budget;
        EXPECT_EQ(limited.FrameCount(), error[0] ? 1 : 2) << budget;
    }
    image.SetPixelBudget(UINT64_MAX);
    EXPECT_EQ(image.PixelBudget(), kMaxImagePixels);
}
