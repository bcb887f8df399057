// Rendering frames: the mask's byte layout, the palette a frame renders with, the rendered indexes,
// and the geometry of scaled and tiled drawing.
#include <gtest/gtest.h>

#include "gifcodec/ColorReduction.h"
#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::AddRawFrame;

namespace {

// A negative transparent value adds an opaque block; otherwise the flag is set and the value
// stored as a byte index.
TGIFGraphicControlExtension& AddControl(TGIFSubImage& frame, int transparent) {
    auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
    // The reference is taken before the move, since gce is empty afterwards and the block then
    // lives in the frame's list.
    TGIFGraphicControlExtension& ref = *gce;
    if (transparent >= 0) {
        gce->SetTransparentFlag(true);
        gce->SetTransparentIndex(static_cast<uint8_t>(transparent));
    }
    frame.Extensions().AppendItem(std::move(gce));
    return ref;
}

TGIFImage& PlainDrawing(TGIFImage& image) {
    // Clearing dfDither makes rendering use the frame's own colours; with it set, the palette
    // becomes the 216-colour web palette, as the empty-image test shows.
    image.DrawFlags = static_cast<uint16_t>(image.DrawFlags & ~dfDither);
    return image;
}

} // namespace

TEST(FrameRender, MaskHoldsTheTransparentPixelsInWordAlignedRows) {
    TGIFImage image;
    PlainDrawing(image);
    giftest::Bytes pixels(20, 1);
    pixels[0] = 3;
    pixels[9] = 3;
    TGIFSubImage& frame = AddRawFrame(image, 10, 2, pixels, 4);
    AddControl(frame, 3);
    EXPECT_TRUE(frame.MaskAvailable());
    const TFrameMask* mask = frame.TransparencyMask();
    ASSERT_NE(mask, nullptr);
    // 10 pixels need 10 bits, rounded up to 2 bytes per row. Bits run from the high bit, so pixel
    // 0 gives 0x80 in the first byte and pixel 9 gives 0x40 in the second; row 1 holds no index 3.
    EXPECT_EQ(mask->RowBytes, 2);
    EXPECT_EQ(mask->Bits, (std::vector<uint8_t>{0x80, 0x40, 0x00, 0x00}));

    // A new size drops it; the new pixels (all 0) need none.
    frame.SetFrameHeight(3);
    EXPECT_EQ(frame.TransparencyMask(), nullptr);
    EXPECT_FALSE(frame.MaskAvailable());
}

TEST(FrameRender, NoMaskWhenTheTransparentIndexIsUnused) {
    TGIFImage image;
    PlainDrawing(image);
    TGIFSubImage& frame = AddRawFrame(image, 4, 1, {0, 1, 2, 0}, 4);
    AddControl(frame, 3);
    EXPECT_NE(frame.RenderedFrame(), nullptr);
    // Rendering succeeds, but with no pixel at index 3 no mask is built.
    EXPECT_FALSE(frame.MaskAvailable());
    EXPECT_EQ(frame.TransparencyMask(), nullptr);
}

TEST(FrameRender, RenderedBitmapIsTheIndexesThroughThePalette) {
    TGIFImage image;
    PlainDrawing(image);
    giftest::Bytes pixels(7 * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i % 6);
    // Index 5 lies beyond the table of 5 entries: it shows black, never memory past the table.
    TGIFSubImage& frame = AddRawFrame(image, 7, 5, pixels, 5, 2, 3);
    TBitmap copy;
    frame.AssignTo(copy);
    ASSERT_EQ(copy.Width(), 7);
    ASSERT_EQ(copy.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const int index = pixels[static_cast<size_t>(y * 7 + x)];
            // PixelValue keeps the raw index, 5 included; only the displayed colour falls back to
            // black.
            EXPECT_EQ(copy.PixelValue(x, y), static_cast<uint32_t>(index));
            EXPECT_EQ(copy.Pixel(x, y), index < 5 ? giftest::ColorNo(index) : clBlack) << x << "," << y;
        }
}

TEST(FrameRender, FrameWithoutTableUsesTheImagePalette) {
    TGIFImage image;
    PlainDrawing(image);
    image.GlobalColorMap().AppendColor(RGBColor(10, 20, 30));
    image.GlobalColorMap().AppendColor(RGBColor(200, 100, 50));
    TGIFSubImage& frame = AddRawFrame(image, 2, 1, {1, 0}, 0);
    ASSERT_EQ(frame.FramePalette().size(), 2u);
    const TBitmap* rendered = frame.RenderedFrame();
    ASSERT_NE(rendered, nullptr);
    // Pixel 0 holds index 1, the second global entry.
    EXPECT_EQ(rendered->Pixel(0, 0), RGBColor(200, 100, 50));
    EXPECT_EQ(rendered->Pixel(1, 0), RGBColor(10, 20, 30));

    // A change of the global table drops the palette made from it.
    image.GlobalColorMap().AppendColor(RGBColor(1, 2, 3));
    // 3 rather than 2 shows the palette is rebuilt, not kept from before.
    EXPECT_EQ(image.Palette().size(), 3u);
}

TEST(FrameRender, PaletteOfAnEmptyImageWithoutTablesIsNone) {
    TGIFImage image;
    PlainDrawing(image);
    EXPECT_TRUE(image.Palette().empty());
    image.DrawFlags = dfDither; // dithering on every display
    EXPECT_EQ(image.Palette(), WebPalette216());
}

TEST(FrameRender, DitheredFrameKeepsTheFillIndexUnderTransparentPixels) {
    TGIFImage image;
    image.DrawFlags = dfDither;
    // Entry 2, the transparent one, is (255, 0, 102): fill index 36*5 + 0 + 2 + 1 = 183.
    TGIFSubImage& frame = AddRawFrame(image, 4, 2, {0, 2, 1, 9, 2, 2, 0, 1}, 0);
    frame.LocalColorMap().AppendColor(RGBColor(0, 0, 0));
    frame.LocalColorMap().AppendColor(RGBColor(255, 255, 255));
    frame.LocalColorMap().AppendColor(RGBColor(255, 0, 102));
    AddControl(frame, 2);
    const TBitmap* rendered = frame.RenderedFrame();
    ASSERT_NE(rendered, nullptr);
    // The dithered bitmap carries a full 256-entry palette; white maps to 36*5 + 6*5 + 5 = 215.
    EXPECT_EQ(rendered->Palette().size(), 256u);
    EXPECT_EQ(rendered->PixelValue(1, 0), 183u);
    EXPECT_EQ(rendered->PixelValue(0, 1), 183u);
    EXPECT_EQ(rendered->PixelValue(1, 1), 183u);
    EXPECT_EQ(rendered->PixelValue(0, 0), 0u);   // black
    EXPECT_EQ(rendered->PixelValue(2, 0), 215u); // white
    EXPECT_EQ(rendered->PixelValue(3, 0), 0u);   // index 9 is beyond the table: black
    ASSERT_NE(frame.TransparencyMask(), nullptr);
    // Row 0 has index 2 only at x = 1, giving 0x40; row 1 has it at x = 0 and 1, giving 0xC0; each
    // 4-pixel row takes two bytes.
    EXPECT_EQ(frame.TransparencyMask()->Bits, (std::vector<uint8_t>{0x40, 0x00, 0xC0, 0x00}));
}

TEST(FrameRender, ScaleFrameRectMapsTheFrameOntoTheTarget) {
    TGIFImage image;
    image.SetWidth(100);
    image.SetHeight(100);
    TGIFSubImage& frame = AddRawFrame(image, 10, 10, giftest::Bytes(100, 0), 2, 10, 10);
    // The 100 x 100 screen on a 200 x 200 target scales by 2, so the frame at 10..20 maps to
    // 20..40. On a 100 x 100 target offset to (5, 7) the scale is 1 and only the offset is added.
    EXPECT_EQ(frame.ScaleFrameRect({0, 0, 200, 200}), (TRect{20, 20, 40, 40}));
    EXPECT_EQ(frame.ScaleFrameRect({5, 7, 105, 107}), (TRect{15, 17, 25, 27}));
}

TEST(FrameRender, TileOriginsWalkColumnsThenRows) {
    // A 20 x 20 frame at (0, 0) on a 20 x 20 screen over a 50 x 30 rectangle.
    EXPECT_EQ(TileOrigins({0, 0, 50, 30}, 0, 0, 20, 20),
              (std::vector<TTilePos>{{0, 0}, {0, 20}, {20, 0}, {20, 20}, {40, 0}, {40, 20}}));
    // Columns 0, 10, 20 and rows 0, 10 cover 25 x 15: six tiles.
    EXPECT_EQ(TileOrigins({0, 0, 25, 15}, 0, 0, 10, 10).size(), 6u);
    // The first tile starts at the rectangle corner plus the frame offset: 10 + 5, 10 + 2.
    EXPECT_EQ(TileOrigins({10, 10, 30, 30}, 5, 2, 10, 10).front(), (TTilePos{15, 12}));
    // An image of no width or height gives one tile a column or row instead of never ending.
    EXPECT_EQ(TileOrigins({0, 0, 50, 30}, 0, 0, 0, 0), (std::vector<TTilePos>{{0, 0}}));
    // Width 20, height 0: three columns at 0, 20, 40, with one row each.
    EXPECT_EQ(TileOrigins({0, 0, 50, 30}, 0, 0, 20, 0).size(), 3u);
    EXPECT_TRUE(TileOrigins({0, 0, 0, 30}, 0, 0, 20, 20).empty());
}

TEST(FrameRender, EmptyFrameRendersNothing) {
    TGIFImage image;
    auto frame = std::make_unique<TGIFSubImage>(&image);
    EXPECT_EQ(frame->RenderedFrame(), nullptr);
    TBitmap copy(3, 3, TPixelFormat::pf8bit);
    // AssignTo from an empty frame empties the 3 x 3 target rather than leaving it as it was.
    frame->AssignTo(copy);
    EXPECT_TRUE(copy.Empty());
}
