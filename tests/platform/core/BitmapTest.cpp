/*
 * Checks the bitmap's row layout, bit packing, range checks, format conversions, resizing and
 * transparency mask. Each test builds small bitmaps and compares raw scan-line bytes or pixel
 * values with the expected ones.
 */
#include <gtest/gtest.h>

#include "platform/core/Bitmap.h"
#include "platform/core/Exceptions.h"

using namespace clipmint;

TEST(Bitmap, StrideIsFourByteAlignedForEveryFormat) {
    struct Case {
        TPixelFormat f;
        int width;
        int64_t stride;
    };
    // Rows round up to a multiple of 4 bytes: 33 one-bit pixels need 5 bytes and get 8; 5 pixels
    // at 24 bits need 15 bytes and get 16.
    const Case cases[] = {{TPixelFormat::pf1bit, 1, 4},  {TPixelFormat::pf1bit, 33, 8},
                          {TPixelFormat::pf4bit, 9, 8},  {TPixelFormat::pf8bit, 1, 4},
                          {TPixelFormat::pf8bit, 5, 8},  {TPixelFormat::pf24bit, 5, 16},
                          {TPixelFormat::pf32bit, 3, 12}};
    for (const auto& c : cases) {
        TBitmap b(c.width, 2, c.f);
        EXPECT_EQ(b.Stride(), c.stride) << static_cast<int>(c.f) << " " << c.width;
        // The distance between row pointers must equal Stride, so rows are stored with no extra
        // gap.
        EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.stride);
    }
    // The last argument is the alignment in bits: 10 one-bit pixels take 10 bits, which round up
    // to 16 bits, or 2 bytes.
    EXPECT_EQ(AlignedRowBytes(1, 8, 32), 4);
    EXPECT_EQ(AlignedRowBytes(5, 24, 32), 16);
    EXPECT_EQ(AlignedRowBytes(10, 1, 8), 2);
}

TEST(Bitmap, PackedRowsAreMostSignificantBitFirst) {
    TBitmap one(10, 1, TPixelFormat::pf1bit);
    one.SetPixelValue(0, 0, 1);
    one.SetPixelValue(9, 0, 1);
    // Pixel 0 is the top bit of byte 0, and pixel 9 is the second bit of byte 1, giving 0x80 and
    // 0x40.
    EXPECT_EQ(one.ScanLine(0)[0], 0x80);
    EXPECT_EQ(one.ScanLine(0)[1], 0x40);
    TBitmap four(3, 1, TPixelFormat::pf4bit);
    four.SetPixelValue(0, 0, 0xA);
    four.SetPixelValue(1, 0, 0x5);
    four.SetPixelValue(2, 0, 0xC);
    // Pixel 0 fills the high nibble and pixel 1 the low one; pixel 2 starts byte 1 in its high
    // nibble, so that byte is 0xC0.
    EXPECT_EQ(four.ScanLine(0)[0], 0xA5);
    EXPECT_EQ(four.ScanLine(0)[1], 0xC0);
    EXPECT_EQ(four.PixelValue(1, 0), 0x5u);
}

TEST(Bitmap, RowsAndPixelsOutsideRaise) {
    TBitmap b(4, 3, TPixelFormat::pf8bit);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(b.PixelValue(4, 0), EInvalidGraphicOperation);
    // 2^20 × 2^20 one-byte pixels is 2^40 bytes, a size the constructor refuses as out of range.
    EXPECT_THROW(TBitmap(1 << 20, 1 << 20, TPixelFormat::pf8bit), EOutOfRange);
    // An 8-bit bitmap can use at most 256 palette entries, so 257 is refused.
    EXPECT_THROW(b.SetPalette(TPalette(257)), EInvalidGraphicOperation);
}

TEST(Bitmap, ConversionsKeepColours) {
    TBitmap b(3, 2, TPixelFormat::pf8bit);
    b.SetPalette({{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}});
    b.SetPixelValue(0, 0, 3);
    b.SetPixelValue(1, 0, 2);
    b.SetPixelValue(2, 1, 1);
    // The copy is converted while b keeps its 8-bit indexes for the comparison below.
    TBitmap t = b;
    t.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(t.Pixel(0, 0), RGBColor(10, 20, 30));
    EXPECT_EQ(t.ScanLine(0)[0], 30); // blue first
    EXPECT_EQ(t.Pixel(1, 0), RGBColor(0, 0, 255));
    t.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_EQ(t.Pixel(2, 1), RGBColor(0, 255, 0));
    // Back to 8 bits through the kept palette: the same indexes.
    t.SetPixelFormat(TPixelFormat::pf8bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(t.PixelValue(x, y), b.PixelValue(x, y));
    // 4 entries fit in 4 bits: the indexes stay.
    TBitmap four = b;
    four.SetPixelFormat(TPixelFormat::pf4bit);
    EXPECT_EQ(four.PixelValue(0, 0), 3u);
    EXPECT_EQ(four.Palette().size(), 4u);
    // A true-colour picture without palette goes to black and white by nearness.
    TBitmap tc(2, 1, TPixelFormat::pf24bit);
    tc.SetPixel(0, 0, RGBColor(200, 220, 240));
    tc.SetPixelFormat(TPixelFormat::pf1bit);
    // The light colour lies nearer white and becomes 1; pixel 1 was never set, stays black and
    // becomes 0.
    EXPECT_EQ(tc.PixelValue(0, 0), 1u);
    EXPECT_EQ(tc.PixelValue(1, 0), 0u);
}

TEST(Bitmap, SetSizeKeepsPixelsAndZeroFillsNewOnes) {
    TBitmap b(3, 2, TPixelFormat::pf4bit);
    b.SetPixelValue(2, 1, 7);
    // Growing keeps (2,1), and the new column and row read as zero.
    b.SetSize(5, 3);
    EXPECT_EQ(b.PixelValue(2, 1), 7u);
    EXPECT_EQ(b.PixelValue(4, 2), 0u);
    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, MaskMarksTheTransparentColour) {
    TBitmap b(3, 2, TPixelFormat::pf24bit);
    b.SetPixel(0, 1, RGBColor(1, 2, 3)); // bottom-left decides in the automatic mode
    b.SetPixel(2, 0, RGBColor(1, 2, 3));
    TBitmap m = b.MaskBitmap();
    EXPECT_EQ(m.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(m.PixelValue(0, 1), 1u);
    EXPECT_EQ(m.PixelValue(2, 0), 1u);
    EXPECT_EQ(m.PixelValue(1, 0), 0u);
    // With black set explicitly as transparent, the unset black pixels are masked and the former
    // bottom-left colour no longer is.
    b.SetTransparentColor(clBlack);
    EXPECT_EQ(b.MaskBitmap().PixelValue(1, 0), 1u);
    EXPECT_EQ(b.MaskBitmap().PixelValue(0, 1), 0u);
    TBitmap c;
    // Assign carries over the transparent colour along with the pixels.
    c.Assign(b);
    EXPECT_EQ(c.TransparentColor(), clBlack);
    EXPECT_EQ(c.Pixel(2, 0), RGBColor(1, 2, 3));
}
