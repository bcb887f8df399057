/*
 * Tests the TImageBitmap area operations: CopyRectFrom on inclusive rectangles reaching outside
 * the source, clamped FillArea, BlendOnto at any offset through the alpha plane, and ExportBitmap
 * to a TBitmap. Numbered and Solid build the inputs, and the expected values are worked out from
 * the source pixels.
 */
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <climits>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// Pixel (x, y) gets blue x+1 and green y+1, so no pixel is black and a misplaced or blacked-out
// pixel shows at once.
TImageBitmap Numbered(int w, int h, TIEPixelFormat fmt = TIEPixelFormat::ie24RGB) {
    TImageBitmap bmp;
    bmp.Allocate(w, h, fmt);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y, TBGR{static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), 99});
    return bmp;
}

TImageBitmap Solid(int w, int h, TBGR c) {
    TImageBitmap bmp;
    bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
    bmp.FillArea(0, 0, w - 1, h - 1, c);
    return bmp;
}

} // namespace

TEST(CopyRectFrom, CopiesTheOverlapAndLeavesTheRestBlack) {
    const struct {
        int l, t, r, b;
    } cases[] = {{1, 1, 2, 2}, {0, 0, 2, 2}, {-1, -1, 1, 1}, {2, 0, 4, 3}, {5, 5, 6, 6}, {0, 1, 0, 1}};
    for (auto fmt : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
        TImageBitmap src = Numbered(3, 3, fmt);
        // One pixel with alpha 40 shows that the alpha plane is cut along with the colours and
        // that pixels outside the source get alpha 255.
        src.SetAlpha(1, 1, 40);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.l) + "," + std::to_string(c.t) + " - " + std::to_string(c.r) + "," +
                         std::to_string(c.b));
            TImageBitmap out;
            out.CopyRectFrom(src, c.l, c.t, c.r, c.b);
            ASSERT_EQ(out.Width(), c.r - c.l + 1);
            ASSERT_EQ(out.Height(), c.b - c.t + 1);
            EXPECT_EQ(out.PixelFormat(), fmt);
            for (int y = 0; y < out.Height(); ++y)
                for (int x = 0; x < out.Width(); ++x) {
                    const int sx = x + c.l, sy = y + c.t;
                    const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                    EXPECT_EQ(out.Pixel(x, y), inside ? src.Pixel(sx, sy) : TBGR{});
                    EXPECT_EQ(out.Alpha(x, y), inside ? src.Alpha(sx, sy) : 255);
                }
        }
    }
}

TEST(CopyRectFrom, KeepsThePaletteAndRefusesNegativeSizes) {
    TImageBitmap src;
    src.Allocate(2, 2, TIEPixelFormat::ie8p);
    src.SetPaletteEntry(3, TBGR{1, 2, 3});
    src.ScanLine(1)[1] = 3;
    TImageBitmap out;
    out.CopyRectFrom(src, 1, 1, 1, 1);
    EXPECT_EQ(out.Pixel(0, 0), (TBGR{1, 2, 3}));
    // A copy from the bitmap itself into a wider 2x1 result still keeps the original pixel at (0,
    // 0).
    out.CopyRectFrom(out, 0, 0, 1, 0); // from itself
    EXPECT_EQ(out.Width(), 2);
    EXPECT_EQ(out.Pixel(0, 0), (TBGR{1, 2, 3}));
    // Right one less than left gives width 0, which empties the bitmap; in the next line left is
    // three past right, giving width -2, which throws.
    out.CopyRectFrom(src, 1, 1, 0, 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_THROW(out.CopyRectFrom(src, 3, 0, 0, 0), EOutOfRange);
    // Right minus left plus one here is about 4000000001, beyond int, and the call is expected to
    // refuse it instead of wrapping.
    EXPECT_THROW(out.CopyRectFrom(src, -2000000000, 0, 2000000000, 0), EOutOfRange);
}

TEST(FillArea, FillsTheClampedInclusiveRectangle) {
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 2, 2}, {-5, 1, 1, 10}, {2, 0, 100, 100}, {2, 2, 1, 1}, {5, 5, 9, 9}};
    for (const auto& c : cases) {
        TImageBitmap img = Numbered(3, 3);
        img.FillArea(c.x1, c.y1, c.x2, c.y2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const bool in = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                EXPECT_EQ(img.Pixel(x, y), in ? TBGR{} : Numbered(3, 3).Pixel(x, y)) << x << "," << y;
            }
    }
}

TEST(BlendOnto, HandComputedChannels) {
    // Target (100, 100, 100); source (200, 0, 255) in B, G, R.
    const struct {
        uint8_t alpha;
        TBGR want;
    } cases[] = {
        {0, {100, 100, 100}},
        {128, {150, 50, 177}}, // 100 + (128 * 100) shr 8; 100 + (-12800) shr 8 = 100 - 50; 100 + 19840 shr 8
        {255, {199, 0, 254}},  // 25500 shr 8 = 99; -25500 shr 8 = -100 (arithmetic); 39525 shr 8 = 154
    };
    for (const auto& c : cases) {
        // A second pixel with alpha 0 keeps the plane from being all 255 (which would be an opaque copy).
        TImageBitmap src = Solid(2, 1, TBGR{200, 0, 255});
        src.SetAlpha(0, 0, c.alpha);
        src.SetAlpha(1, 0, 0);
        TImageBitmap target = Solid(2, 1, TBGR{100, 100, 100});
        src.BlendOnto(target, 0, 0);
        EXPECT_EQ(target.Pixel(0, 0), c.want) << int(c.alpha);
        EXPECT_EQ(target.Pixel(1, 0), (TBGR{100, 100, 100}));
    }
    // A negative difference rounds toward minus infinity: 255 + (-32640) shr 8 = 127.
    TImageBitmap src = Solid(1, 1, TBGR{0, 0, 0});
    src.SetAlpha(0, 0, 128);
    TImageBitmap target = Solid(1, 1, TBGR{255, 255, 255});
    src.BlendOnto(target, 0, 0);
    EXPECT_EQ(target.Pixel(0, 0), (TBGR{127, 127, 127}));
}

TEST(BlendOnto, OpaqueWithoutAPlaneOrWithAnAllOpaqueOne) {
    for (bool plane : {false, true}) {
        TImageBitmap src = Solid(2, 2, TBGR{200, 0, 255});
        // EnsureAlphaChannel gives an all-255 plane, which must act just like having no plane: the
        // source colours are copied as they are.
        if (plane)
            src.EnsureAlphaChannel();
        TImageBitmap target = Solid(3, 3, TBGR{100, 100, 100});
        target.SetAlpha(0, 0, 7);
        src.BlendOnto(target, 1, 1);
        EXPECT_EQ(target.Pixel(2, 2), (TBGR{200, 0, 255}));
        EXPECT_EQ(target.Pixel(0, 2), (TBGR{100, 100, 100}));
        EXPECT_EQ(target.Alpha(0, 0), 7); // the target's plane is not touched
        EXPECT_EQ(target.Alpha(2, 2), 255);
    }
}

TEST(BlendOnto, ClipsAtEveryEdgeWithNegativeOffsets) {
    const struct {
        int x, y;
    } offsets[] = {{-1, -2},     {2, 1},       {-3, 0},           {0, 3}, {-2, 2}, {1, -1},
                   {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MIN}};
    const TImageBitmap src = Numbered(3, 3, TIEPixelFormat::ie32RGB);
    for (const auto& o : offsets) {
        TImageBitmap target = Solid(3, 3, TBGR{9, 9, 9});
        src.BlendOnto(target, o.x, o.y);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // The expected source coordinates use 64-bit arithmetic so that subtracting
                // INT_MIN or INT_MAX cannot overflow.
                const int64_t sx = int64_t{x} - o.x, sy = int64_t{y} - o.y;
                const bool covered = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                const TBGR want =
                    covered ? src.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : TBGR{9, 9, 9};
                EXPECT_EQ(target.Pixel(x, y), want) << o.x << "," << o.y;
            }
    }
}

TEST(ExportBitmap, PalettedImageBecomesAn8BitBitmapWithItsTable) {
    TImageBitmap img;
    img.Allocate(3, 2, TIEPixelFormat::ie8p);
    for (int i = 0; i < 256; ++i)
        img.SetPaletteEntry(i, TBGR{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)});
    img.ScanLine(1)[2] = 200;
    TBitmap bmp;
    img.ExportBitmap(bmp);
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 2);
    ASSERT_EQ(bmp.Palette().size(), 256u);
    // Entry 200 was set from blue 200 and red 55, and the exported entry is expected red first as
    // {55, 0, 200, 0}.
    EXPECT_EQ(bmp.Palette()[200], (TPaletteEntry{55, 0, 200, 0}));
    // The index byte is copied unchanged, and Pixel on the exported bitmap resolves it through the
    // table.
    EXPECT_EQ(bmp.ScanLine(1)[2], 200);
    EXPECT_EQ(bmp.Pixel(2, 1), RGBColor(55, 0, 200));

    const TImageBitmap rgb = MakePicture(Picture::PhotoLike, 5, 4);
    rgb.ExportBitmap(bmp);
    // An RGB image exports as 24-bit; its colours are compared after reordering TBGR fields into
    // RGBColor's red, green, blue arguments.
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    const TBGR c = rgb.Pixel(4, 3);
    EXPECT_EQ(bmp.Pixel(4, 3), RGBColor(c.r, c.g, c.b));
}
