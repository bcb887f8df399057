#include "gifcodec/Ditherer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "gifcodec/ColorLookup.h"
#include "gifcodec/ColorReduction.h"

using namespace clipmint;

namespace {

struct Rgb {
    uint8_t r, g, b;
};
using Picture = std::vector<std::vector<Rgb>>; // rows of pixels

// Drives a ditherer the way the reduction does: rows from the top, each from the ditherer's column.
std::vector<std::vector<int>> Dither(TDitherEngine& d, const Picture& picture) {
    std::vector<std::vector<int>> out;
    for (const auto& row : picture) {
        out.emplace_back(row.size(), -1);
        while (d.Position >= 0 && d.Position < d.RowWidth) {
            const int x = d.Position;
            out.back()[static_cast<size_t>(x)] = d.DitherPixel(
                row[static_cast<size_t>(x)].r, row[static_cast<size_t>(x)].g, row[static_cast<size_t>(x)].b);
        }
        d.EndRow();
    }
    return out;
}

using Factory = std::function<std::unique_ptr<TDitherEngine>(int, TColorLookup&)>;
template <typename T> Factory Make() {
    return [](int w, TColorLookup& l) { return std::make_unique<T>(w, l); };
}

struct Kernel {
    const char* name;
    Factory make;
    int divisor;
    std::vector<int> below; // weights at offset 0 of the rows below (index 0: next row)
};

const std::vector<Kernel>& Kernels() {
    static const std::vector<Kernel> k = {
        {"FloydSteinberg", Make<TFloydSteinbergDitherer>(), 16, {5}},
        {"Stucki", Make<TStuckiDitherer>(), 42, {8, 4}},
        {"Sierra", Make<TSierraDitherer>(), 32, {5, 3}},
        {"JarvisJudiceNinke", Make<TJaJuNiDitherer>(), 48, {7, 5}},
        {"StevensonArce", Make<TSteveArcheDitherer>(), 200, {0, 26, 0}},
        {"Burkes", Make<TBurkesDitherer>(), 32, {8}},
    };
    return k;
}

// Answers from a fixed palette and records the colours asked for.
class RecordingLookup final : public TColorLookup {
  public:
    RecordingLookup() : TColorLookup(256) {}
    uint8_t NearestIndex(uint8_t red, uint8_t, uint8_t, TLookupColor& chosen) override {
        asked.push_back(red);
        chosen = {red, 0, 0};
        return red;
    }
    std::vector<int> asked;
};

} // namespace

TEST(ColorLookups, ArithmeticLookups) {
    TNetscapeColorLookup web;
    TLookupColor c;
    struct WebCase {
        uint8_t r, g, b;
        int index;
        TLookupColor color;
    };
    for (const WebCase& w :
         {WebCase{47, 0, 0, 0, {0, 0, 0}}, WebCase{48, 0, 0, 36, {51, 0, 0}},
          WebCase{0, 252, 0, 30, {0, 255, 0}}, WebCase{255, 255, 255, 215, {255, 255, 255}},
          WebCase{0, 0, 48, 1, {0, 0, 51}}}) {
        EXPECT_EQ(web.NearestIndex(w.r, w.g, w.b, c), w.index) << int(w.r) << " " << int(w.g);
        EXPECT_EQ(c, w.color);
    }
    EXPECT_EQ(web.EntryCount, 216);

    TMonochromeLookup mono;
    EXPECT_EQ(mono.NearestIndex(127, 127, 127, c), 0);
    EXPECT_EQ(c, (TLookupColor{0, 0, 0}));
    EXPECT_EQ(mono.NearestIndex(128, 128, 128, c), 1);
    EXPECT_EQ(c, (TLookupColor{255, 255, 255}));

    TGrayScaleLookup grey;
    EXPECT_EQ(grey.NearestIndex(255, 0, 0, c), 76);
    EXPECT_EQ(grey.NearestIndex(0, 255, 0, c), 149);
    EXPECT_EQ(grey.NearestIndex(0, 0, 255, c), 28);
    EXPECT_EQ(c, (TLookupColor{28, 28, 28}));
}

TEST(ColorLookups, FastLookupCellsKeepTheirFirstAnswer) {
    // Entries 0 and 1 share a cell (same top five bits a channel).
    const TPalette palette = {{100, 100, 100, 0}, {103, 101, 98, 0}, {200, 10, 10, 0}, {0, 0, 250, 0}};
    TFastColorLookup fast(palette);
    TLookupColor c;
    EXPECT_EQ(fast.NearestIndex(103, 101, 98, c), 0);
    EXPECT_EQ(c, (TLookupColor{100, 100, 100}));
    // An empty cell takes the entry nearest by city-block distance for the first colour met in it...
    TFastColorLookup two({{0, 0, 0, 0}, {20, 0, 0, 0}});
    EXPECT_EQ(two.NearestIndex(8, 0, 0, c), 0);
    // ...and answers it for every colour of that cell afterwards, even one nearer to another entry.
    EXPECT_EQ(two.NearestIndex(15, 0, 0, c), 0);
    EXPECT_EQ(c, (TLookupColor{0, 0, 0}));
    TFastColorLookup fresh({{0, 0, 0, 0}, {20, 0, 0, 0}});
    EXPECT_EQ(fresh.NearestIndex(15, 0, 0, c), 1);
}

TEST(ColorLookups, SlowLookupTakesTheNearestEntryAndStaysInsideItsEntries) {
    TLookupColor c;
    TSlowColorLookup slow(GreyPalette4());
    EXPECT_EQ(slow.NearestIndex(160, 160, 160, c), 1); // 128 and 192 tie: the lower index
    EXPECT_EQ(slow.NearestIndex(170, 170, 170, c), 2);
    EXPECT_EQ(c, (TLookupColor{192, 192, 192}));

    // Only 256 entries fit an index byte; a longer palette never yields an index beyond them.
    TPalette big(300, TPaletteEntry{0, 0, 0, 0});
    big[299] = {9, 9, 9, 0};
    TSlowColorLookup clipped(big);
    EXPECT_EQ(clipped.EntryCount, 256);
    EXPECT_EQ(clipped.NearestIndex(9, 9, 9, c), 0);
    TFastColorLookup fastClipped(big);
    EXPECT_EQ(fastClipped.EntryCount, 256);

    TSlowColorLookup none(TPalette{});
    EXPECT_EQ(none.EntryCount, 0);
    EXPECT_EQ(none.NearestIndex(1, 2, 3, c), 0);
}

TEST(Ditherers, RowsAreScannedInSerpentineOrder) {
    RecordingLookup lookup;
    TDitherEngine plain(3, lookup);
    const Picture p = {{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                       {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}},
                       {{7, 0, 0}, {8, 0, 0}, {9, 0, 0}}};
    Dither(plain, p);
    EXPECT_EQ(lookup.asked, (std::vector<int>{1, 2, 3, 6, 5, 4, 7, 8, 9}));
}

TEST(Ditherers, OnePixelWideImagesKeepOnlyTheSharesStraightBelow) {
    TSlowColorLookup lookup(GreyPalette4());
    std::mt19937 rng(5);
    Picture column;
    for (int y = 0; y < 40; ++y) {
        const auto v = static_cast<uint8_t>(rng() % 256);
        column.push_back({{v, v, v}});
    }
    const int levels[4] = {0, 128, 192, 255};
    for (const Kernel& k : Kernels()) {
        auto d = k.make(1, lookup);
        const auto got = Dither(*d, column);
        // The same diffusion worked out for one column by hand.
        std::vector<int> gathered(column.size() + 4, 0);
        for (size_t y = 0; y < column.size(); ++y) {
            const int corrected =
                std::clamp(column[y][0].r + (gathered[y] + k.divisor / 2) / k.divisor, 0, 255);
            int best = 0;
            for (int i = 1; i < 4; ++i)
                if (std::abs(levels[i] - corrected) < std::abs(levels[best] - corrected))
                    best = i;
            EXPECT_EQ(got[y][0], best) << k.name << " row " << y;
            for (size_t d2 = 0; d2 < k.below.size(); ++d2)
                gathered[y + 1 + d2] += (corrected - levels[best]) * k.below[d2];
        }
    }
}

TEST(Ditherers, ExactPaletteColoursGiveTheSameIndexesAsClosest) {
    TNetscapeColorLookup lookup;
    std::mt19937 rng(9);
    Picture p(23, std::vector<Rgb>(31));
    for (auto& row : p)
        for (auto& px : row)
            px = {static_cast<uint8_t>(51 * (rng() % 6)), static_cast<uint8_t>(51 * (rng() % 6)),
                  static_cast<uint8_t>(51 * (rng() % 6))};
    TDitherEngine plain(31, lookup);
    const auto closest = Dither(plain, p);
    for (const Kernel& k : Kernels()) {
        auto d = k.make(31, lookup);
        EXPECT_EQ(Dither(*d, p), closest) << k.name;
    }
}

TEST(Ditherers, CorrectedValuesAreLimitedBeforeTheLookupAndTheError) {
    // 60 goes to 0 and sends +60 × 7/16 ahead: 250 becomes 276, limited to 255, so white with no
    // error; 160 then ties between 128 and 192 and takes 128. Unlimited, it would get +21 × 7/16.
    TSlowColorLookup lookup(GreyPalette4());
    TFloydSteinbergDitherer d(3, lookup);
    const auto got = Dither(d, {{{60, 60, 60}, {250, 250, 250}, {160, 160, 160}}});
    EXPECT_EQ(got[0], (std::vector<int>{0, 3, 1}));
}
