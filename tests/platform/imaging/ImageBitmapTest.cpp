/*
 * Tests TImageBitmap, a bitmap of 24- or 32-bit BGR or 8-bit paletted pixels with an optional
 * alpha plane: allocation and its size limits, per-pixel and scan-line access, palette lookup,
 * deep copying with Assign, format conversion and the grey-image test. It also tests the scoped
 * override of the global imaging settings. Bad coordinates, empty bitmaps and unsupported
 * conversions are expected to throw EInvalidGraphicOperation, while bad sizes throw EOutOfRange.
 */
#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/ImagingSettings.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace clipmint;

TEST(ImageBitmap, StartsEmpty) {
    TImageBitmap bmp;
    EXPECT_TRUE(bmp.IsEmpty());
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_EQ(bmp.Height(), 0);
    EXPECT_FALSE(bmp.HasAlphaChannel());
    EXPECT_THROW(bmp.ScanLine(0), EInvalidGraphicOperation);
}

TEST(ImageBitmap, PixelReadAndWriteInEveryFormat) {
    for (TIEPixelFormat fmt : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
        TImageBitmap bmp;
        bmp.Allocate(3, 2, fmt);
        // Width 3 at 3 or 4 bytes a pixel gives RowBytes of 9 or 12, so the rows carry no padding.
        EXPECT_EQ(bmp.RowBytes(), 3 * BytesPerPixel(fmt));
        bmp.SetPixel(2, 1, TBGR{1, 2, 3});
        EXPECT_EQ(bmp.Pixel(2, 1), (TBGR{1, 2, 3}));
        const uint8_t* row = bmp.ScanLine(1) + 2 * BytesPerPixel(fmt);
        EXPECT_EQ(row[0], 1); // blue first, rows from the top
        EXPECT_EQ(row[2], 3);
        EXPECT_EQ(bmp.Pixel(0, 0), (TBGR{0, 0, 0}));
    }
    TImageBitmap pal;
    pal.Allocate(2, 2, TIEPixelFormat::ie8p);
    EXPECT_EQ(pal.PaletteLength(), 256);
    pal.SetPaletteEntry(7, TBGR{10, 20, 30});
    pal.SetPaletteEntry(9, TBGR{200, 200, 200});
    // Entry 9 is the closest to (190, 210, 200), so its index is what lands in the scan line
    // rather than the colour itself.
    pal.SetPixel(1, 0, TBGR{190, 210, 200}); // nearest entry
    EXPECT_EQ(pal.ScanLine(0)[1], 9);
    pal.ScanLine(1)[0] = 7;
    EXPECT_EQ(pal.Pixel(0, 1), (TBGR{10, 20, 30}));
    // x equals the width of 2, one past the last column.
    EXPECT_THROW(pal.Pixel(2, 0), EInvalidGraphicOperation);
    EXPECT_THROW(pal.SetPixel(0, -1, TBGR{}), EInvalidGraphicOperation);
}

TEST(ImageBitmap, RefusesSizesBeyondTheLimits) {
    TImageBitmap bmp;
    EXPECT_THROW(bmp.Allocate(-1, 5, TIEPixelFormat::ie24RGB), EOutOfRange);
    EXPECT_THROW(bmp.Allocate(kMaxImageSide + 1, 1, TIEPixelFormat::ie24RGB), EOutOfRange);
    // A 65535 by 65535 square at 4 bytes a pixel is about 17 GB and is expected to be refused.
    EXPECT_THROW(bmp.Allocate(65535, 65535, TIEPixelFormat::ie32RGB), EOutOfRange);
    // A zero width is accepted and leaves an empty bitmap rather than throwing.
    bmp.Allocate(0, 7, TIEPixelFormat::ie24RGB);
    EXPECT_TRUE(bmp.IsEmpty());
}

TEST(ImageBitmap, AssignCopiesEverything) {
    TImageBitmap a;
    a.Allocate(2, 3, TIEPixelFormat::ie8p);
    a.SetPaletteEntry(255, TBGR{1, 1, 1});
    a.ScanLine(2)[1] = 255;
    // Setting alpha on a bitmap with no plane creates one, which is why b must report an alpha
    // channel and still read 255 at untouched pixels.
    a.SetAlpha(1, 2, 17);
    TImageBitmap b;
    b.Allocate(9, 9, TIEPixelFormat::ie32RGB);
    // b's earlier 9x9 32-bit contents are replaced by a's size, format, palette and alpha.
    b.Assign(a);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie8p);
    EXPECT_EQ(b.Pixel(1, 2), (TBGR{1, 1, 1}));
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.Alpha(1, 2), 17);
    EXPECT_EQ(b.Alpha(0, 0), 255);
    a.SetAlpha(1, 2, 0);
    EXPECT_EQ(b.Alpha(1, 2), 17); // a deep copy
}

TEST(ImageBitmap, AlphaPlane) {
    TImageBitmap bmp;
    bmp.Allocate(2, 2, TIEPixelFormat::ie24RGB);
    // Without a plane every pixel reads as opaque; EnsureAlphaChannel then adds a plane that
    // starts at 255 everywhere.
    EXPECT_TRUE(bmp.AlphaAllOpaque());
    EXPECT_EQ(bmp.Alpha(1, 1), 255);
    bmp.EnsureAlphaChannel();
    EXPECT_TRUE(bmp.HasAlphaChannel());
    EXPECT_TRUE(bmp.AlphaAllOpaque());
    bmp.SetAlpha(0, 1, 254);
    EXPECT_FALSE(bmp.AlphaAllOpaque());
    bmp.RemoveAlphaChannel();
    EXPECT_FALSE(bmp.HasAlphaChannel());
}

TEST(ImageBitmap, ConvertsBetweenFormats) {
    TImageBitmap bmp;
    bmp.Allocate(2, 1, TIEPixelFormat::ie8p);
    bmp.SetPaletteEntry(1, TBGR{5, 6, 7});
    bmp.ScanLine(0)[1] = 1;
    bmp.ConvertTo(TIEPixelFormat::ie32RGB);
    EXPECT_EQ(bmp.PixelFormat(), TIEPixelFormat::ie32RGB);
    EXPECT_EQ(bmp.Pixel(1, 0), (TBGR{5, 6, 7}));
    EXPECT_EQ(bmp.ScanLine(0)[3], 0) << "the spare byte";
    EXPECT_EQ(bmp.ScanLine(0)[7], 0) << "the spare byte";
    bmp.ConvertTo(TIEPixelFormat::ie24RGB);
    EXPECT_EQ(bmp.Pixel(1, 0), (TBGR{5, 6, 7}));
    EXPECT_EQ(bmp.Pixel(0, 0), (TBGR{0, 0, 0}));
    EXPECT_THROW(bmp.ConvertTo(TIEPixelFormat::ie8p), EInvalidGraphicOperation);
}

TEST(ImageBitmap, GreyTest) {
    TImageBitmap bmp;
    bmp.Allocate(2, 2, TIEPixelFormat::ie32RGB);
    bmp.ScanLine(0)[3] = 99; // the spare byte does not count
    bmp.SetPixel(1, 1, TBGR{200, 200, 200});
    EXPECT_TRUE(bmp.IsGreyImage());
    bmp.SetPixel(1, 0, TBGR{200, 200, 201});
    EXPECT_FALSE(bmp.IsGreyImage());

    TImageBitmap pal;
    pal.Allocate(1, 1, TIEPixelFormat::ie8p);
    EXPECT_TRUE(pal.IsGreyImage());
    pal.SetPaletteEntry(255, TBGR{0, 0, 1}); // an unused entry still counts
    EXPECT_FALSE(pal.IsGreyImage());
}

// TImagingSettingsScope installs new settings for its lifetime and brings back the defaults, both
// -1, when it goes out of scope.
TEST(ImagingSettings, DefaultsAndScopedOverride) {
    EXPECT_EQ(ImagingGlobalSettings().QuantizerChoice, -1);
    EXPECT_EQ(ImagingGlobalSettings().NeuralNetQuality, -1);
    {
        TImagingSettingsScope scope({1, 50});
        EXPECT_EQ(ImagingGlobalSettings().QuantizerChoice, 1);
        EXPECT_EQ(ImagingGlobalSettings().NeuralNetQuality, 50);
    }
    EXPECT_EQ(ImagingGlobalSettings().QuantizerChoice, -1);
    EXPECT_EQ(ImagingGlobalSettings().NeuralNetQuality, -1);
}
